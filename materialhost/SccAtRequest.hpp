#pragma once
// Source control that connects only when an operation first needs a project.
//
// Lumaret opens no source-control project at start. The plug-in gets an SccAtRequest:
// until something needs a project, the queries answer with neutral values (opened and
// controlled, not checked out, status unknown, empty texts), so that callers run without
// a connection. The first operation that needs one creates a project on the provider
// and lets the user pick it in the provider's own dialog; a cancelled or failed choice
// leaves it unconnected, and the next such operation asks again. With no provider the
// operations that need a project return -50 (closing and browsing 0), without a word.

#include "support/scc/MsSccProject.hpp"

/// What an operation that needs a project returns when there is none.
constexpr int SccAtRequestNotConnected = -50;

class SccAtRequest final : public SccFunctions
{
public:
  /// Creates the project of a connection, not yet open, whose dialogs are owned by the
  /// window the function gives. The default makes an MsSccProject on the provider.
  using ProjectFactory = SccFunctions *(*)(SccProvider &provider, SccWindowFunction window);

  /// The provider is not owned and must outlive this object and its clones. window gives
  /// the owner of the provider's dialogs (null: none).
  explicit SccAtRequest(SccProvider &provider, SccWindowFunction window = nullptr,
                        ProjectFactory factory = nullptr);
  /// Deletes the project.
  ~SccAtRequest();
  SccAtRequest(const SccAtRequest &) = delete;
  SccAtRequest &operator=(const SccAtRequest &) = delete;

  void Delete(uint32_t) override { delete this; }

  /// Whether a project exists after the call: when there is none and the provider is
  /// loaded, one is created and its BrowseProject runs (the provider's dialog); a
  /// non-zero result deletes it again.
  bool EnsureConnected();
  bool IsConnected() const { return _project != nullptr; }

  int OpenProject(const char *projName, const char *localPath, const char *auxPath, const char *user) override;
  int CloseProject() override;
  bool IsOpened() const override;
  int BrowseProject() override;
  int BrowseAndOpen(const char *projName, const char *localPath, const char *auxPath, const char *user) override;
  int GetLatestVersionFiles(const char **files, int count) override;
  int GetLatestVersion(const char *file) override;
  int GetLatestVersionDir(const char *folder, bool recursive) override;
  int CheckOutFiles(const char **files, int count, const char *comment) override;
  int CheckOut(const char *file, const char *comment) override;
  int CheckInFiles(const char **files, int count, const char *comment) override;
  int CheckIn(const char *file, const char *comment) override;
  int UndoCheckOutFiles(const char **files, int count) override;
  int UndoCheckOut(const char *file) override;
  int AddFiles(const char **files, int count, const char *comment) override;
  int Add(const char *file, const char *comment) override;
  int RemoveFiles(const char **files, int count, const char *comment) override;
  int Remove(const char *file, const char *comment) override;
  int Diff(const char *file) override;
  int HistoryFiles(const char **files, int count) override;
  int History(const char *file) override;
  int Properties(const char *file) override;
  int GetStatus(const char *file) override;
  bool IsControlled(const char *file) override;
  bool IsCheckedOut(const char *file) override;
  bool IsDeleted(const char *file) override;
  const char *GetUserName() const override;
  const char *GetProjectName() const override;
  const char *GetLocalPath() const override;
  const char *GetAuxPath() const override;
  /// A new object on the same provider; this one connects first, and the new one gets
  /// the clone of its project (none when it stays unconnected).
  SccFunctions *Clone() const override;
  bool IsDirControlled(const char *folder) override;

private:
  SccProvider *_provider;
  SccFunctions *_project = nullptr;
  SccWindowFunction _window;
  ProjectFactory _factory;
};
