#pragma once
// The interfaces between Lumaret and the material-editor plug-in "mat.dll".
//
// Both sides call each other only through virtual operations, by their position in the
// object's table of operations: the host hands the plug-in IPluginGeneralAppSide when it
// starts it and IMatAppSide when it connects the editor; the plug-in hands back a plug-in
// object and an editor object. The slot order of every interface here is fixed: nothing
// may be added before the last slot, and no interface has a virtual destructor (g++
// would give it two slots); the host never deletes what the plug-in hands back and the
// plug-in never deletes host objects. Integer arguments and results are 32 bits wide.
//
// The x86 builds call these operations as thiscall (the object in ECX, the callee pops
// its arguments), as the plug-in's compiler does.

#include <cstdint>

class SccFunctions;
class ProgressBarFunctions;
namespace KorvaneLib
{
class IExternalViewer;
}

/// The host side seen by the editor object. Slot 7 (QueryClientState) is CMatApp's own.
class IMatAppSide
{
public:
  /// Operations of the modelling application; a stand-alone host refuses them.
  virtual int32_t ClientFunctionA(int32_t value) = 0;
  virtual bool QueryClientFlag() = 0;
  virtual int32_t ClientFunctionB(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) = 0;
  virtual int32_t ClientFunctionC(int32_t a, int32_t b, int32_t c) = 0;
  virtual void NotifyClient(int32_t value) = 0;
  /// Ends the editor; the interface's own body does nothing.
  virtual void CloseEditor() {}

protected:
  ~IMatAppSide() = default;
};

/// The file-dialog history the plug-in may ask for: four operations.
class IFileDlgHistory
{
public:
  virtual void Operation1(int32_t value) = 0;
  virtual int32_t Operation2(int32_t value) = 0;
  virtual int32_t Operation3() = 0;
  virtual int32_t Operation4() = 0;

protected:
  ~IFileDlgHistory() = default;
};

/// The host side seen by the plug-in object: 24 slots.
class IPluginGeneralAppSide
{
public:
  virtual void NotifyHost(int32_t value) = 0;
  /// The viewer's redraw; its result code.
  virtual int32_t RedrawViewer() = 0;
  /// Attaches the viewer when it is not attached; a viewer result code.
  virtual int32_t AttachViewer() = 0;
  virtual SccFunctions *GetSourceControl() = 0;
  /// The data root folder, "p:\".
  virtual const char *GetDataRoot() = 0;
  /// True while the viewer is attached (ready or busy).
  virtual bool IsViewerAttached() = 0;
  virtual KorvaneLib::IExternalViewer *GetExternalViewer() = 0;
  virtual bool ClientFunctionD() = 0;
  virtual int32_t Reserved9(int32_t a, int32_t b) = 0;
  virtual bool Reserved10(int32_t a, int32_t b, int32_t c) = 0;
  virtual bool Reserved11(int32_t a, int32_t b, int32_t c) = 0;
  virtual bool Reserved12(int32_t a, int32_t b, int32_t c) = 0;
  virtual int32_t ClientFunctionE(int32_t a, int32_t b) = 0;
  /// The read-only check of a file before it is written (ROCheck results); window
  /// becomes the owner of the host's message boxes.
  virtual int32_t CheckReadOnly(const char *path, int32_t flags, void *window) = 0;
  virtual int32_t Reserved15() = 0;
  virtual int32_t Reserved16() = 0;
  virtual bool Reserved17(int32_t value) = 0;
  virtual bool Reserved18(int32_t value) = 0;
  virtual bool Reserved19(int32_t a, int32_t b) = 0;
  virtual bool Reserved20(int32_t value) = 0;
  virtual bool Reserved21() = 0;
  virtual const char *QueryHostText(int32_t value) = 0;
  virtual ProgressBarFunctions *GetProgressBarFunctions() = 0;
  virtual IFileDlgHistory *GetFileDialogExHandler() = 0;

protected:
  ~IPluginGeneralAppSide() = default;
};

class IEditorObject;

/// The plug-in object, as the host calls it. Slots the host never calls are placeholders.
class IPluginObject
{
public:
  /// Slot 1 (argument 0): the editor object; null on failure.
  virtual IEditorObject *GetEditor(int32_t zero) = 0;
  /// Slot 2: the message loop has ended.
  virtual void Shutdown() = 0;
  /// Slot 3 (argument 0): the editor object has been connected.
  virtual void Connected(int32_t zero) = 0;
  virtual void Unused4() = 0;
  virtual void Unused5() = 0;
  virtual void Unused6() = 0;
  virtual void Unused7() = 0;
  virtual void Unused8() = 0;
  /// Slot 9: the last call, before the process ends.
  virtual void FinalRelease() = 0;
  virtual void Unused10() = 0;
  virtual void Unused11() = 0;
  /// Slot 12: a message just fetched (a MSG); non-zero when the plug-in handled it.
  virtual int32_t PreTranslateMessage(void *message) = 0;

protected:
  ~IPluginObject() = default;
};

/// The editor object, as the host calls it.
class IEditorObject
{
public:
  /// Slot 1: connects the editor to the host.
  virtual void Connect(IMatAppSide *host) = 0;
  /// Slot 2: opens a file (zero-terminated; may be empty).
  virtual void Open(const char *file) = 0;

protected:
  ~IEditorObject() = default;
};

/// The plug-in's one export.
constexpr const char *PluginEntryName = "KorvanePluginMain";
/// Its type: a plain function of the host side, giving the plug-in object or null.
using PluginEntry = IPluginObject *(*)(IPluginGeneralAppSide *host);
