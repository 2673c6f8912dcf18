#pragma once
// CMatApp: Lumaret's one host object, the application side of the material-editor
// plug-in. It loads the plug-in, implements both host interfaces and owns what the
// plug-in may ask for: source control on request over the SCC provider, the external
// viewer with its configuration record, the read-only check, the progress hooks and a
// file-dialog history. This host is the stand-alone editor: operations that only make
// sense inside the modelling application show "Client doesn't support this function.
// Open material in Zephyrin." and report nothing done.
//
// One global instance exists, built before the program's entry point runs. Destruction
// frees the plug-in library, detaches the viewer (it keeps running) and then destroys the
// configuration record, the viewer, the source control and the provider. The plug-in and
// editor objects are the plug-in's: the host never deletes them.

#include "materialhost/SccAtRequest.hpp"
#include "materialhost/app/PluginInterfaces.hpp"
#include "materialhost/viewer/win32/ExternalViewer.hpp"
#include "support/scc/SccProvider.hpp"

#include <windows.h>

class CMatApp final : public IMatAppSide, public IPluginGeneralAppSide
{
public:
  /// Loads the source-control provider named by the registry (a missing one is not
  /// reported).
  CMatApp();
  ~CMatApp();
  CMatApp(const CMatApp &) = delete;
  CMatApp &operator=(const CMatApp &) = delete;

  // Slot 7 of the IMatAppSide face: declared first of the class's own virtual operations
  // so that it follows the interface's six.
  virtual int32_t QueryClientState();

  /// Loads the plug-in library (null: "mat.dll"), starts the plug-in and connects its
  /// editor object. A relative name is taken from the program's folder, never from the
  /// current one ("..\MAT.DLL" is the folder above the program's). False when the
  /// library does not load, lacks the entry or the entry gives no plug-in object (the
  /// library is freed again), or when the plug-in gives no editor object (the library
  /// stays loaded until the host ends, also when a later call loads another one).
  bool LoadPlugin(const char *name = nullptr);
  /// The plug-in object and the editor object; null until LoadPlugin yields them.
  IPluginObject *Plugin() const { return _plugin; }
  IEditorObject *Editor() const { return _editor; }
  HMODULE Library() const { return _library; }

  /// Shows the unsupported-function box: owner the stored window, caption string 103,
  /// text string 129, error icon, OK. Returns the box's result.
  int ShowUnsupported();

  // IMatAppSide
  int32_t ClientFunctionA(int32_t value) override;
  bool QueryClientFlag() override;
  int32_t ClientFunctionB(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) override;
  int32_t ClientFunctionC(int32_t a, int32_t b, int32_t c) override;
  void NotifyClient(int32_t value) override;
  /// Ends the host's message loop (WM_QUIT with 0).
  void CloseEditor() override;

  // IPluginGeneralAppSide
  void NotifyHost(int32_t value) override;
  int32_t RedrawViewer() override;
  int32_t AttachViewer() override;
  SccFunctions *GetSourceControl() override;
  const char *GetDataRoot() override;
  bool IsViewerAttached() override;
  KorvaneLib::IExternalViewer *GetExternalViewer() override;
  bool ClientFunctionD() override;
  int32_t Reserved9(int32_t a, int32_t b) override;
  bool Reserved10(int32_t a, int32_t b, int32_t c) override;
  bool Reserved11(int32_t a, int32_t b, int32_t c) override;
  bool Reserved12(int32_t a, int32_t b, int32_t c) override;
  int32_t ClientFunctionE(int32_t a, int32_t b) override;
  int32_t CheckReadOnly(const char *path, int32_t flags, void *window) override;
  int32_t Reserved15() override;
  int32_t Reserved16() override;
  bool Reserved17(int32_t value) override;
  bool Reserved18(int32_t value) override;
  bool Reserved19(int32_t a, int32_t b) override;
  bool Reserved20(int32_t value) override;
  bool Reserved21() override;
  const char *QueryHostText(int32_t value) override;
  ProgressBarFunctions *GetProgressBarFunctions() override;
  IFileDlgHistory *GetFileDialogExHandler() override;

  /// The viewer client and its configuration record (tests look at them).
  KorvaneLib::ExternalViewer &Viewer() { return _viewer; }
  KorvaneLib::ExternalViewerConfig &ViewerConfig() { return _viewerConfig; }

private:
  HMODULE _library = nullptr;
  IPluginObject *_plugin = nullptr;
  IEditorObject *_editor = nullptr;
  SccProvider _provider;
  SccAtRequest _scc;
  HWND _owner = nullptr;
  KorvaneLib::ExternalViewer _viewer;
  KorvaneLib::ExternalViewerConfig _viewerConfig;
  /// A plug-in library that gave no editor, when a later one replaced it.
  HMODULE _earlierLibrary = nullptr;
};

/// The data root that GetDataRoot gives, "p:\".
extern const char MatDataRoot[];
