#pragma once
// The items the setup object owns: files to copy and shortcuts, progress pictures,
// uninstall logs, discs, CRC lines, registry values and the entries of the file list.

#include "setup/WideText.hpp"

#include <cstdint>
#include <string>
#include <vector>

using WStringList = std::vector<WString>;

struct CCdRom;

/// A file to copy (or a folder of a disc to expand when its turn comes), or a shortcut.
struct CSetupFileItem
{
  WString _sourceName;      ///< as named in the source: script field, list name, folder
  WString _destinationName; ///< relative to the install folder; for shortcuts the target
  WString _extraText;       ///< arguments of a shortcut
  uint32_t _expectedCrc = 0;
  bool _hasCrc = false;
  WStringList _logs;        ///< the uninstall logs active when the item was made
  CCdRom *_disc = nullptr;  ///< not owned
  bool _folderToScan = false;
  int8_t _volume = -1;      ///< from the file list; -1 when it does not name the file
  int32_t _size = 0;        ///< from the file list

  explicit CSetupFileItem(const WStringList *logs = nullptr)
  {
    if (logs) _logs = *logs;
  }
};

/// A picture of the progress page.
struct CPictureItem
{
  WString _fileName;
  void *_bitmap = nullptr;
  double _share = 0;
  int64_t _threshold = 0; ///< bytes copied from which on it shows
};

/// An uninstall log being recorded.
struct CSetupLogFileItem
{
  WStringList _parentLogs; ///< active logs at its declaration, its own name, its name again
  WString _logFileName;
  WStringList _lines;      ///< a kind letter, a colon and a text
  bool _uninstallerInInstallFolder = false;
  WString _uninstaller;
  WString _keyName;        ///< also the first line of the log file
  WString _displayName;
};

struct CCdRom
{
  WString _volumeLabel;
  WString _markerFile; ///< a path whose existence identifies the disc
  WString _dataFolder; ///< folder on the disc that holds the sources
};

struct CCrcFile
{
  WString _fileName;
  uint32_t _crc = 0;
};

struct RegistryValueItem
{
  uint32_t _rootKey = 0; ///< HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER or HKEY_CLASSES_ROOT
  WString _keyPath;
  WString _valueName;
  int _type = 1;         ///< 1: text
  WString _data;
};

/// A program the installer runs from the install folder after the copy, and its
/// arguments (kept apart: the program is started by its quoted path and deleted after).
struct ProgramToRun
{
  WString _program; ///< relative to the install folder
  WString _arguments;
};

/// One entry of the resource "SETUP_FILE_LIST".
struct FileListEntry
{
  std::string _name; ///< relative to a volume's root, ANSI
  int32_t _size = 0;
  int8_t _volume = 0; ///< 0: a resource of the installer; 1 and up: a data volume
};
