/*
 * Forwards source-control calls to a project that is not made until an operation needs it.
 * Operations go through EnsureConnected, which has the factory create the project and the user
 * browse for it; queries only look at _project and give a fixed answer while it is null. That
 * pointer is the whole connection state: it is null until a first attempt and again after a failed
 * one, and this object owns what it points to.
 */
#include "materialhost/SccAtRequest.hpp"

namespace
{

// The window function is set before the project is handed over, so that the BrowseProject call in
// EnsureConnected already has an owner for its dialog.
SccFunctions *NewMsSccProject(SccProvider &provider, SccWindowFunction window)
{
  MsSccProject *project = new MsSccProject(provider);
  project->SetWindowFunction(window);
  return project;
}

const char *TextOrEmpty(const char *text)
{
  return text ? text : "";
}

} // namespace

// A null factory is replaced here, so _factory can be called without a test and clones receive the
// resolved one.
SccAtRequest::SccAtRequest(SccProvider &provider, SccWindowFunction window, ProjectFactory factory)
    : _provider(&provider), _window(window), _factory(factory ? factory : &NewMsSccProject)
{
}

// An object that never connected has no project to delete.
SccAtRequest::~SccAtRequest()
{
  if (_project) _project->Delete();
}

bool SccAtRequest::EnsureConnected()
{
  if (_project) return true;
  // Tested before the factory runs, so a provider that is not loaded brings up no dialog. An
  // existing project is used without asking this again.
  if (!_provider->IsLoaded()) return false;
  // The result is used at once without a test, so a factory must not return null.
  _project = _factory(*_provider, _window);
  if (_project->BrowseProject() != SccOk)
  {
    _project->Delete();
    // Must go back to null: the queries and the next EnsureConnected take any other value for a
    // live project.
    _project = nullptr;
    return false;
  }
  return true;
}

// The operations that need a project: -50 without one (0 for closing and browsing).
#define SCC_CONNECTED(call, failed) return EnsureConnected() ? _project->call : (failed)

int SccAtRequest::OpenProject(const char *projName, const char *localPath, const char *auxPath, const char *user)
{
  // The conditional runs EnsureConnected before it reads _project, so the pointer is set by the
  // time of the call; the arguments are evaluated only when connected.
  SCC_CONNECTED(OpenProject(projName, localPath, auxPath, user), SccAtRequestNotConnected);
}

int SccAtRequest::CloseProject()
{
  SCC_CONNECTED(CloseProject(), 0);
}

int SccAtRequest::BrowseProject()
{
  SCC_CONNECTED(BrowseProject(), 0);
}

int SccAtRequest::BrowseAndOpen(const char *projName, const char *localPath, const char *auxPath, const char *user)
{
  SCC_CONNECTED(BrowseAndOpen(projName, localPath, auxPath, user), SccAtRequestNotConnected);
}

// One connection attempt covers the whole batch; if it fails, -50 comes back before any file name
// is passed on.
int SccAtRequest::GetLatestVersionFiles(const char **files, int count)
{
  SCC_CONNECTED(GetLatestVersionFiles(files, count), SccAtRequestNotConnected);
}

int SccAtRequest::GetLatestVersion(const char *file)
{
  SCC_CONNECTED(GetLatestVersion(file), SccAtRequestNotConnected);
}

int SccAtRequest::GetLatestVersionDir(const char *folder, bool recursive)
{
  SCC_CONNECTED(GetLatestVersionDir(folder, recursive), SccAtRequestNotConnected);
}

int SccAtRequest::CheckOutFiles(const char **files, int count, const char *comment)
{
  SCC_CONNECTED(CheckOutFiles(files, count, comment), SccAtRequestNotConnected);
}

int SccAtRequest::CheckOut(const char *file, const char *comment)
{
  SCC_CONNECTED(CheckOut(file, comment), SccAtRequestNotConnected);
}

int SccAtRequest::CheckInFiles(const char **files, int count, const char *comment)
{
  SCC_CONNECTED(CheckInFiles(files, count, comment), SccAtRequestNotConnected);
}

int SccAtRequest::CheckIn(const char *file, const char *comment)
{
  SCC_CONNECTED(CheckIn(file, comment), SccAtRequestNotConnected);
}

int SccAtRequest::UndoCheckOutFiles(const char **files, int count)
{
  SCC_CONNECTED(UndoCheckOutFiles(files, count), SccAtRequestNotConnected);
}

int SccAtRequest::UndoCheckOut(const char *file)
{
  SCC_CONNECTED(UndoCheckOut(file), SccAtRequestNotConnected);
}

int SccAtRequest::AddFiles(const char **files, int count, const char *comment)
{
  SCC_CONNECTED(AddFiles(files, count, comment), SccAtRequestNotConnected);
}

int SccAtRequest::Add(const char *file, const char *comment)
{
  SCC_CONNECTED(Add(file, comment), SccAtRequestNotConnected);
}

int SccAtRequest::RemoveFiles(const char **files, int count, const char *comment)
{
  SCC_CONNECTED(RemoveFiles(files, count, comment), SccAtRequestNotConnected);
}

int SccAtRequest::Remove(const char *file, const char *comment)
{
  SCC_CONNECTED(Remove(file, comment), SccAtRequestNotConnected);
}

// Unlike GetStatus, this connects first and so may bring up the provider's dialog.
int SccAtRequest::Diff(const char *file)
{
  SCC_CONNECTED(Diff(file), SccAtRequestNotConnected);
}

int SccAtRequest::HistoryFiles(const char **files, int count)
{
  SCC_CONNECTED(HistoryFiles(files, count), SccAtRequestNotConnected);
}

int SccAtRequest::History(const char *file)
{
  SCC_CONNECTED(History(file), SccAtRequestNotConnected);
}

int SccAtRequest::Properties(const char *file)
{
  SCC_CONNECTED(Properties(file), SccAtRequestNotConnected);
}

#undef SCC_CONNECTED

// The queries never connect: the project's answer when there is one, else a neutral one.

bool SccAtRequest::IsOpened() const
{
  // True without a project, so a caller that tests this first still goes on to the operation that
  // connects.
  return _project ? _project->IsOpened() : true;
}

int SccAtRequest::GetStatus(const char *file)
{
  return _project ? _project->GetStatus(file) : SccStatusUnknown;
}

bool SccAtRequest::IsControlled(const char *file)
{
  return _project ? _project->IsControlled(file) : true;
}

bool SccAtRequest::IsCheckedOut(const char *file)
{
  return _project ? _project->IsCheckedOut(file) : false;
}

bool SccAtRequest::IsDeleted(const char *file)
{
  return _project ? _project->IsDeleted(file) : false;
}

// Unlike IsControlled for files, a folder counts as not controlled until there is a project.
bool SccAtRequest::IsDirControlled(const char *folder)
{
  return _project ? _project->IsDirControlled(folder) : false;
}

// The result is not null in either case: TextOrEmpty also covers a project that has no name to
// give.
const char *SccAtRequest::GetUserName() const
{
  return _project ? TextOrEmpty(_project->GetUserName()) : "";
}

const char *SccAtRequest::GetProjectName() const
{
  return _project ? TextOrEmpty(_project->GetProjectName()) : "";
}

const char *SccAtRequest::GetLocalPath() const
{
  return _project ? TextOrEmpty(_project->GetLocalPath()) : "";
}

const char *SccAtRequest::GetAuxPath() const
{
  return _project ? TextOrEmpty(_project->GetAuxPath()) : "";
}

// The clone shares the provider, window function and factory but owns a project of its own, so the
// two can be deleted in either order. If connecting fails, the caller still gets an object, which
// makes its own attempt at its first operation.
SccFunctions *SccAtRequest::Clone() const
{
  SccAtRequest *clone = new SccAtRequest(*_provider, _window, _factory);
  // Cloning connects this object first, as any operation that needs a project does.
  if (const_cast<SccAtRequest *>(this)->EnsureConnected()) clone->_project = _project->Clone();
  return clone;
}
