#pragma once
// A walk over the files of a folder that match a wildcard mask, and optionally over its
// subfolders: each folder handles its own matching files first, then its subfolders,
// depth first, in the order the file system lists them.

#include "support/platform/Files.hpp"

#include <set>

class MassProcess
{
protected:
  /// The entry being handled while a virtual operation runs; null otherwise.
  const Platform::FolderSearch *_found = nullptr;

public:
  virtual ~MassProcess() {}

  /// A file matched; false stops the whole walk.
  virtual bool ProcessFile(const char *path) = 0;
  /// A subfolder was found; true walks into it.
  virtual bool EnterFolder(const char *path) = 0;
  /// Called after a subfolder was walked.
  virtual void LeaveFolder(const char *path) = 0;

  /// Walks folder (with or without a closing "\") for mask; false when a ProcessFile
  /// stopped the walk. Hidden and system entries count as any other. Links to folders
  /// are not walked into (files reached through links are handled), and a folder that
  /// one walk has been through already is not walked again: each file comes once.
  bool ProcessFolder(const char *folder, const char *mask, bool recursive);

private:
  int _depth = 0; ///< ProcessFolder calls open: 0 outside a walk
  std::set<Platform::FileIdentity> _walked;

  /// Whether the folder is new to this walk (then it counts as walked from now on); a
  /// folder whose identity cannot be read counts as new.
  bool FirstVisit(const char *folder);
};
