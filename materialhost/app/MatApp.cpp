/*
 * Carries the plug-in's calls into the program's own services. LoadPlugin hands this object to the
 * library's entry and then to the editor it gives back; from then on the plug-in calls in through
 * the two interfaces. Viewer calls share one client, which is given its configuration record only
 * when it is about to attach, while source control and the read-only check share one object over
 * the provider. The window of the latest CheckReadOnly also owns the box that refused operations
 * show.
 */
#include "materialhost/app/MatApp.hpp"

#include "materialhost/LumaretResource.hpp"
#include "materialhost/StringRes.hpp"
#include "support/base/ProgressBar.hpp"
#include "support/scc/ROCheck.hpp"
#include "support/platform/Files.hpp"

#include <string>

using namespace KorvaneLib;

// The extern declaration in the header gives this const array external linkage; without it the
// array would be local to this source.
const char MatDataRoot[] = "p:\\";

namespace
{

/// The owner of the provider's dialogs: the calling thread's active window.
void *ActiveWindow()
{
  return GetActiveWindow();
}

/// The plug-in's path: a relative name is taken from the program's folder.
std::string PluginPath(const char *name)
{
  // A colon as second character or a leading slash of either kind counts as absolute; "..\MAT.DLL"
  // has neither and is joined to the program's folder.
  bool absolute = (name[0] && name[1] == ':') || name[0] == '\\' || name[0] == '/';
  if (absolute) return name;
  char program[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, program, sizeof(program));
  // A length that reaches the buffer size means the path was cut; the empty result makes
  // LoadPlugin fail.
  if (length == 0 || length >= sizeof(program)) return std::string();
  std::string folder(program, length);
  // The last backslash is kept: "C:\App\host.exe" with "..\MAT.DLL" gives "C:\App\..\MAT.DLL".
  // Without a backslash npos + 1 wraps to 0 and the name stands alone.
  return folder.substr(0, folder.find_last_of('\\') + 1) + name;
}

} // namespace

CMatApp::CMatApp() : _scc(_provider, &ActiveWindow)
{
  _provider.Load();
}

CMatApp::~CMatApp()
{
  if (_library) FreeLibrary(_library);
  if (_earlierLibrary) FreeLibrary(_earlierLibrary);
  _viewer.Detach();
  // The viewer's own final detach comes after the record is gone: it must not see it.
  _viewer.SetConfig(nullptr);
}

bool CMatApp::LoadPlugin(const char *name)
{
  std::string path = PluginPath(name ? name : "mat.dll");
  if (path.empty()) return false;
  auto library = static_cast<HMODULE>(Platform::LoadSharedLibrary(path.c_str()));
  if (!library) return false;
  auto entry = reinterpret_cast<PluginEntry>(Platform::SharedLibrarySymbol(library, PluginEntryName));
  IPluginObject *plugin = entry ? entry(this) : nullptr;
  if (!plugin)
  {
    // No field has been changed yet, so a plug-in loaded by an earlier call stays in use.
    FreeLibrary(library);
    return false;
  }
  // A plug-in that gave no editor before stays loaded until the host ends.
  if (_library) _earlierLibrary = _library;
  // Stored before the editor is tested, so the destructor frees the library even when this call
  // returns false.
  _library = library;
  _plugin = plugin;
  _editor = _plugin->GetEditor(0);
  if (!_editor) return false;
  _editor->Connect(this);
  _plugin->Connected(0);
  return true;
}

int CMatApp::ShowUnsupported()
{
  // The owner is null, and the box unowned, until CheckReadOnly has stored a window.
  return MessageBoxA(_owner, TheStringRes().Get(IDS_FUNCTION_NOT_SUPPORTED), TheStringRes().Get(IDS_MAT_CAPTION),
                     MB_ICONERROR | MB_OK);
}

// --- IMatAppSide --------------------------------------------------------------------------

int32_t CMatApp::ClientFunctionA(int32_t)
{
  // Passes on the box's result, IDOK (1) once it is dismissed, where ClientFunctionB and
  // ClientFunctionC give 0.
  return ShowUnsupported();
}

bool CMatApp::QueryClientFlag()
{
  return false;
}

int32_t CMatApp::ClientFunctionB(int32_t, int32_t, int32_t, int32_t, int32_t)
{
  ShowUnsupported();
  return 0;
}

int32_t CMatApp::ClientFunctionC(int32_t, int32_t, int32_t)
{
  ShowUnsupported();
  return 0;
}

void CMatApp::NotifyClient(int32_t) {}

void CMatApp::CloseEditor()
{
  // WM_QUIT goes to the calling thread's queue, so this must run on the thread of the message
  // loop.
  PostQuitMessage(0);
}

int32_t CMatApp::QueryClientState()
{
  return 0;
}

// --- IPluginGeneralAppSide ----------------------------------------------------------------

void CMatApp::NotifyHost(int32_t) {}

int32_t CMatApp::RedrawViewer()
{
  return _viewer.Redraw();
}

int32_t CMatApp::AttachViewer()
{
  int state = _viewer.GetState();
  // Only an unattached viewer goes further; any other state is itself the result, so a repeated
  // call does not attach twice.
  if (state != ViewerNotAttached) return state;
  _viewer.SetConfig(&_viewerConfig);
  return _viewer.Attach();
}

SccFunctions *CMatApp::GetSourceControl()
{
  return &_scc;
}

const char *CMatApp::GetDataRoot()
{
  return MatDataRoot;
}

bool CMatApp::IsViewerAttached()
{
  int state = _viewer.GetState();
  return state == ViewerOk || state == ViewerBusy;
}

IExternalViewer *CMatApp::GetExternalViewer()
{
  return &_viewer;
}

bool CMatApp::ClientFunctionD()
{
  ShowUnsupported();
  return false;
}

int32_t CMatApp::Reserved9(int32_t, int32_t)
{
  return 0;
}

bool CMatApp::Reserved10(int32_t, int32_t, int32_t)
{
  return false;
}

bool CMatApp::Reserved11(int32_t, int32_t, int32_t)
{
  return false;
}

bool CMatApp::Reserved12(int32_t, int32_t, int32_t)
{
  return false;
}

int32_t CMatApp::ClientFunctionE(int32_t, int32_t)
{
  return ShowUnsupported();
}

int32_t CMatApp::CheckReadOnly(const char *path, int32_t flags, void *window)
{
  _owner = static_cast<HWND>(window);
  WinROCheck check;
  check._scc = &_scc;
  check._parent = window;
  return check.CheckReadOnly(path, flags);
}

int32_t CMatApp::Reserved15()
{
  return 0;
}

int32_t CMatApp::Reserved16()
{
  return 0;
}

bool CMatApp::Reserved17(int32_t)
{
  return false;
}

bool CMatApp::Reserved18(int32_t)
{
  return false;
}

bool CMatApp::Reserved19(int32_t, int32_t)
{
  return false;
}

bool CMatApp::Reserved20(int32_t)
{
  return false;
}

bool CMatApp::Reserved21()
{
  return false;
}

const char *CMatApp::QueryHostText(int32_t)
{
  return "";
}

ProgressBarFunctions *CMatApp::GetProgressBarFunctions()
{
  // The leading :: picks the free function; without it the method would call itself without end.
  return ::GetProgressBarFunctions();
}

IFileDlgHistory *CMatApp::GetFileDialogExHandler()
{
  // A history that keeps nothing: one instance serves every call.
  class SimHist final : public IFileDlgHistory
  {
  public:
    void Operation1(int32_t) override {}
    int32_t Operation2(int32_t) override { return 0; }
    int32_t Operation3() override { return 0; }
    int32_t Operation4() override { return 0; }
  };
  static SimHist history;
  return &history;
}
