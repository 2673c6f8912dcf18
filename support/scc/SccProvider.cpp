/*
 * Loads a source-control provider library and fills a table of function pointers from it, or takes
 * a ready table instead. Load settles the path, opens the library, binds by name and then checks
 * the table; UseEntryPoints goes straight to the check. Both set _loaded only once HasRequired
 * holds, and Unload returns the object to its empty state apart from the remembered path.
 */
#include "support/scc/SccProvider.hpp"

#include "support/platform/Files.hpp"

namespace
{

/// Looks the entry point up by name and stores it in its slot; false when it is missing.
template <class F>
bool Bind(void *library, const char *name, F &slot)
{
  // The cast is unchecked: the slot's declared type must match the library's function exactly.
  slot = reinterpret_cast<F>(Platform::SharedLibrarySymbol(library, name));
  return slot != nullptr;
}

/// Binds all 31 entry points; true when every one was found.
bool BindAll(void *lib, SccEntryPoints &e)
{
  bool all = true;
  // The &= does not short-circuit, so one missing name does not stop the later slots from being
  // filled.
  all &= Bind(lib, "SccGetVersion", e.GetVersion);
  all &= Bind(lib, "SccInitialize", e.Initialize);
  all &= Bind(lib, "SccUninitialize", e.Uninitialize);
  all &= Bind(lib, "SccOpenProject", e.OpenProject);
  all &= Bind(lib, "SccCloseProject", e.CloseProject);
  all &= Bind(lib, "SccGetProjPath", e.GetProjPath);
  all &= Bind(lib, "SccGet", e.Get);
  all &= Bind(lib, "SccCheckout", e.Checkout);
  all &= Bind(lib, "SccUncheckout", e.Uncheckout);
  all &= Bind(lib, "SccCheckin", e.Checkin);
  all &= Bind(lib, "SccAdd", e.Add);
  all &= Bind(lib, "SccRemove", e.Remove);
  all &= Bind(lib, "SccBeginBatch", e.BeginBatch);
  all &= Bind(lib, "SccEndBatch", e.EndBatch);
  all &= Bind(lib, "SccRename", e.Rename);
  all &= Bind(lib, "SccDiff", e.Diff);
  all &= Bind(lib, "SccDirDiff", e.DirDiff);
  all &= Bind(lib, "SccHistory", e.History);
  all &= Bind(lib, "SccProperties", e.Properties);
  all &= Bind(lib, "SccQueryInfo", e.QueryInfo);
  all &= Bind(lib, "SccDirQueryInfo", e.DirQueryInfo);
  all &= Bind(lib, "SccPopulateList", e.PopulateList);
  all &= Bind(lib, "SccGetEvents", e.GetEvents);
  all &= Bind(lib, "SccRunScc", e.RunScc);
  all &= Bind(lib, "SccGetCommandOptions", e.GetCommandOptions);
  all &= Bind(lib, "SccAddFromScc", e.AddFromScc);
  all &= Bind(lib, "SccSetOption", e.SetOption);
  all &= Bind(lib, "SccCreateSubProject", e.CreateSubProject);
  all &= Bind(lib, "SccGetParentProjectPath", e.GetParentProjectPath);
  all &= Bind(lib, "SccIsMultiCheckoutEnabled", e.IsMultiCheckoutEnabled);
  all &= Bind(lib, "SccWillCreateSccFile", e.WillCreateSccFile);
  return all;
}

} // namespace

bool SccEntryPoints::HasRequired() const
{
  return Initialize && Uninitialize && OpenProject && CloseProject && GetProjPath && Get && Checkout &&
         Uncheckout && Checkin && Add && Remove && Rename && Diff && History && Properties && QueryInfo;
}

SccProvider::SccProvider(int *result, const char *path)
{
  if (result) *result = Load(path);
}

SccProvider::~SccProvider()
{
  Unload();
}

void SccProvider::Unload()
{
  if (_library) Platform::FreeSharedLibrary(_library);
  _library = nullptr;
  // The old pointers lead into the freed library, so they are cleared together with it.
  _entries = SccEntryPoints();
  _loaded = false;
}

int SccProvider::Load(const char *path)
{
  if (_loaded) return SccLoadOk;
  // The path is kept even if loading then fails, so Path() still reports it.
  if (path) _path = path;
  else FindProviderDll();
  if (_path.IsEmpty()) return SccLoadNoPath;
  _library = Platform::LoadSharedLibrary(_path);
  if (!_library) return SccLoadFailed;
  bool all = BindAll(_library, _entries);
  if (!_entries.HasRequired())
  {
    // Without these the project could only call through empty slots: no provider at all.
    Unload();
    return SccLoadMissingEntry;
  }
  _loaded = true;
  // Without SccDirQueryInfo, say, all is false but HasRequired passed: the result is -102 with
  // IsLoaded true, and a second Load returns 0.
  return all ? SccLoadOk : SccLoadMissingEntry;
}

int SccProvider::UseEntryPoints(const SccEntryPoints &entries)
{
  // The previous provider goes first, so a rejected table leaves none loaded.
  Unload();
  if (!entries.HasRequired()) return SccLoadMissingEntry;
  _entries = entries;
  _loaded = true;
  return SccLoadOk;
}
