#pragma once
// The client of the outside viewer Krumpel: it finds a running viewer or starts one,
// attaches to it and drives it with window messages in the WM_APP range, passing bulk
// data through paging-file mappings duplicated into the viewer's process. Replies come
// to a hidden notifier window owned by the client's working thread.
//
// Messages, as WM_APP + n (handles duplicated into the viewer; "notifier" is the
// client's notifier window):
//   1   stop                         6   a text as a global atom (the viewer deletes it)
//   16  two floats, or 0xFFFFFFFF and the notifier: asks for two floats
//   17  a value and the notifier: asks for an answer in lParam
//   18  0 and a window: asks for two answer words (also the probe of a candidate)
//   19  redraw, answered    20  shared-memory lock and the model block, answered
//   21  a blob's mutex and its mapping, answered with wParam non-zero when accepted
//   22  from the viewer: the model was updated (ignored)
//   23  a text as an atom or 0   24  a 48-byte block (wParam 1 set, 0 get) or a setting
//   25  a text and a float, answered in the block with two floats and an event
//   1000  the start handshake of the working thread   1222  an update to the notifier
//
// Operations return the ViewerResult codes. Every wait is bounded except the join of the
// working thread, whose own waits are all bounded.

#include "materialhost/viewer/ViewerConfig.hpp"
#include "modellib/LODObject.hpp"

#include <windows.h>

#include <atomic>

namespace KorvaneLib
{

/// The client as plug-ins see it: 23 slots in this order and no destructor slot.
class IExternalViewer
{
public:
  virtual int Start() = 0;
  virtual int Stop() = 0;
  virtual int Restart() = 0;
  virtual int Attach() = 0;
  virtual int Detach() = 0;
  virtual int FinalDetach() = 0;
  virtual int Update(LODObject *model, const char *text, int timeoutMs) = 0;
  virtual int PostText(const char *text) = 0;
  virtual int GetState() = 0;
  virtual int BringToFront() = 0;
  virtual int IsForeground() = 0;
  virtual int SendValues(float a, float b) = 0;
  virtual int GetValues(float *a, float *b) = 0;
  virtual int Redraw() = 0;
  virtual int QueryValue(int value, int *answer) = 0;
  virtual int QueryState(int *a, int *b) = 0;
  virtual int SendBlob(const char *name, const void *data, int size) = 0;
  virtual int PostTextOrNone(const char *text) = 0;
  virtual int SetBlock(const void *block) = 0;
  virtual int GetBlock(void *block) = 0;
  virtual int PostSetting(int id, int value) = 0;
  virtual int PostSettingFloat(int id, float value) = 0;
  virtual int ExchangeTextAndValue(const char *text, float value, float *out1, float *out2) = 0;

protected:
  ~IExternalViewer() {}
};

/// Size of the blocks of SetBlock and GetBlock.
constexpr int ViewerSettingBlock = 48;

enum ViewerMessage : UINT
{
  ViewerStop = WM_APP + 1,
  ViewerText = WM_APP + 6,
  ViewerValues = WM_APP + 16,
  ViewerQueryValue = WM_APP + 17,
  ViewerQueryState = WM_APP + 18,
  ViewerRedraw = WM_APP + 19,
  ViewerModel = WM_APP + 20,
  ViewerBlob = WM_APP + 21,
  ViewerUpdated = WM_APP + 22,
  ViewerTextOrNone = WM_APP + 23,
  ViewerSetting = WM_APP + 24,
  ViewerExchange = WM_APP + 25,
  ViewerThreadStarted = WM_APP + 1000,
  ViewerUpdateRequest = WM_APP + 1222,
};

class ExternalViewer : public IExternalViewer
{
public:
  ExternalViewer() = default;
  /// FinalDetach.
  virtual ~ExternalViewer();
  ExternalViewer(const ExternalViewer &) = delete;
  ExternalViewer &operator=(const ExternalViewer &) = delete;

  int Start() override;
  int Stop() override;
  int Restart() override;
  int Attach() override;
  int Detach() override;
  int FinalDetach() override;
  int Update(LODObject *model, const char *text, int timeoutMs) override;
  int PostText(const char *text) override;
  int GetState() override;
  int BringToFront() override;
  int IsForeground() override;
  int SendValues(float a, float b) override;
  int GetValues(float *a, float *b) override;
  int Redraw() override;
  int QueryValue(int value, int *answer) override;
  int QueryState(int *a, int *b) override;
  int SendBlob(const char *name, const void *data, int size) override;
  int PostTextOrNone(const char *text) override;
  int SetBlock(const void *block) override;
  int GetBlock(void *block) override;
  int PostSetting(int id, int value) override;
  int PostSettingFloat(int id, float value) override;
  int ExchangeTextAndValue(const char *text, float value, float *out1, float *out2) override;
  /// Called on the working thread with the source's and the copy's active levels before
  /// the copy is sent; derived clients may change the copy. True.
  virtual bool BeforeUpdate(ObjectData *source, ObjectData *copy);

  /// Exchanges the configuration record (not owned); returns the previous one.
  ExternalViewerConfig *SetConfig(ExternalViewerConfig *config);
  ExternalViewerConfig *GetConfig() const { return _config; }
  HWND ViewerWindow() const { return _viewerWindow; }
  HWND NotifierWindow() const { return _notifier; }

  /// The viewer window of a process whose module path matches path (see
  /// ViewerPathCandidates), answering the probe; with a launcher, only among that
  /// launcher's children. Else the top-level window of the viewer's class and title.
  static HWND FindViewer(const char *path, DWORD launcher);
  /// EnumThreadWindows callback: probes the window, stores it in *(HWND *)out when it
  /// answers and ends the enumeration then.
  static BOOL CALLBACK ProbeViewerWindow(HWND window, LPARAM out);
  /// The first lock file of the path that exists, into buffer (ViewerPathBuffer chars).
  static bool FindLockFile(const char *path, char *buffer);

private:
  int StartWorkingThread();
  int Reconnect();
  void Cleanup();
  /// Opens the window's process with the rights the client needs; null on failure.
  static HANDLE OpenViewerProcess(HWND window);
  /// Remembers the viewer and starts the working thread.
  int Remember(HWND window, HANDLE process);
  int StartStarted(PROCESS_INFORMATION &started);

  static unsigned __stdcall WorkingThread(void *self);
  static LRESULT CALLBACK NotifierWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  /// The common start of the operations: 0 when the viewer window exists (after a
  /// reconnection when needed), else the result to return.
  int EnsureWindow();
  int WaitForReply(MSG &reply, DWORD timeoutMs, UINT awaited);
  bool UpdateOnWorkingThread(LODObject *model, const char *text);
  void SendModel(LODObject *model, const char *text);
  bool WriteModel(LODObject *model, const char *text);
  bool CreateModelMapping();
  /// Duplicates a handle into the viewer's process; null on failure.
  HANDLE DuplicateIntoViewer(HANDLE handle);
  /// Posts a message whose handles were duplicated into the viewer; when the post
  /// fails, closes them there again.
  bool PostWithHandles(UINT message, WPARAM wParam, LPARAM lParam, HANDLE there1, HANDLE there2);
  int PostAtom(UINT message, const char *text);
  int SendSettingBlock(const void *in, void *out);

  HANDLE _sharedLock = nullptr;
  HANDLE _mapping = nullptr;
  HANDLE _process = nullptr;
  HANDLE _thread = nullptr;
  DWORD _threadId = 0;
  HWND _notifier = nullptr;
  HWND _viewerWindow = nullptr;
  HANDLE _updateLock = nullptr;
  uint32_t _reserved = 0;
  uint32_t _used = 0;
  MSG _lastReply = {};
  HANDLE _arrived = nullptr;
  HANDLE _taken = nullptr;
  ExternalViewerConfig *_config = nullptr;
  /// Set while the working thread itself waits for a reply: the notifier then stores
  /// the reply without handing it to another thread.
  bool _waitingOnThread = false;
  std::atomic<bool> _threadReady = false;
};

} // namespace KorvaneLib
