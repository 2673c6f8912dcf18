// The messages to an attached viewer, the shared blocks and the reply hand-off between
// the caller's thread and the working thread.

#include "materialhost/win32/PeerWin32.hpp"
#include "materialhost/viewer/win32/ExternalViewer.hpp"
#include "materialhost/viewer/ModelBlock.hpp"
#include "materialhost/viewer/ViewerCopy.hpp"

#include <cstring>
#include <string>

namespace KorvaneLib
{

namespace
{

// Handles created with this can be inherited by child processes; the null descriptor gives them
// the default security.
SECURITY_ATTRIBUTES Inheritable = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};

// An abandoned mutex counts as obtained because the waiting thread owns it all the same and must
// release it.
bool Obtained(DWORD wait) { return wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED; }

// Carries a float unchanged through an integer message parameter; 1.0f becomes 0x3F800000. A plain
// cast would convert the value and lose the fraction.
uint32_t FloatBits(float f)
{
  uint32_t bits;
  memcpy(&bits, &f, 4);
  return bits;
}

float BitsFloat(uint32_t bits)
{
  float f;
  memcpy(&f, &bits, 4);
  return f;
}

void PutWord(void *at, uint32_t value) { memcpy(at, &value, 4); }

HANDLE CreateBlock(uint32_t size)
{
  // INVALID_HANDLE_VALUE backs the block with the paging file, so it starts zeroed and fields that
  // are not written read as 0.
  return CreateFileMappingA(INVALID_HANDLE_VALUE, &Inheritable, PAGE_READWRITE, 0, size, nullptr);
}

/// A new block of size bytes with an auto-reset event, mapped for writing; both closed
/// with the object.
struct EventBlock
{
  HANDLE mapping = nullptr;
  HANDLE event = nullptr;
  uint8_t *view = nullptr;

  // Any step may fail and leave its member null, so Ready() must be tested before the view or the
  // event is used.
  explicit EventBlock(uint32_t size)
  {
    mapping = CreateBlock(size);
    if (!mapping) return;
    event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    view = static_cast<uint8_t *>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  }
  ~EventBlock()
  {
    Unmap();
    if (event) CloseHandle(event);
    if (mapping) CloseHandle(mapping);
  }
  EventBlock(const EventBlock &) = delete;
  EventBlock &operator=(const EventBlock &) = delete;

  bool Ready() const { return mapping && event && view; }
  // Can be called early and again by the destructor, as the view is nulled. The mapping stays
  // open, so an answer can still be read through a new view.
  void Unmap()
  {
    if (view) UnmapViewOfFile(view);
    view = nullptr;
  }
};

/// A record of the client when the owner has given none.
const ExternalViewerConfig &DefaultConfig()
{
  static const ExternalViewerConfig config;
  return config;
}

} // namespace

// UpdateOnWorkingThread calls this once the copy is made and before the caller is released, so
// both objects can be read here; the result is not used there.
bool ExternalViewer::BeforeUpdate(ObjectData *, ObjectData *) { return true; }

// Gives ViewerOk only after IsWindow has confirmed the current handle: a successful Reconnect
// leads back to the test instead of being taken at its word. Without a stored handle no reconnect
// is tried.
int ExternalViewer::EnsureWindow()
{
  for (;;)
  {
    if (!_viewerWindow) return ViewerNotAttached;
    if (IsWindow(_viewerWindow)) return ViewerOk;
    int result = Reconnect();
    if (result != ViewerOk) return result;
  }
}

// The result is a handle value of the viewer's process. It means nothing here and has to be closed
// with CloseThere, not CloseHandle.
HANDLE ExternalViewer::DuplicateIntoViewer(HANDLE handle) { return PackagePeer::Duplicate(_process, handle, false); }

// Once the message is posted the duplicated handles are the viewer's to close. If posting fails
// nobody there knows of them, so they are closed in its process here; null ones are skipped.
bool ExternalViewer::PostWithHandles(UINT message, WPARAM wParam, LPARAM lParam, HANDLE there1, HANDLE there2)
{
  if (PostMessageA(_viewerWindow, message, wParam, lParam)) return true;
  if (there1) PackagePeer::CloseThere(_process, there1);
  if (there2) PackagePeer::CloseThere(_process, there2);
  return false;
}

// Waits in one of two ways. The working thread owns the notifier window and must pump its own
// queue; another thread waits for NotifierWndProc to store the reply in _lastReply and signal
// _arrived. An awaited of 0 accepts whatever message comes first.
int ExternalViewer::WaitForReply(MSG &reply, DWORD timeoutMs, UINT awaited)
{
  if (GetCurrentThreadId() == _threadId)
  {
    // The working thread takes the reply from its own queue; the notifier must not hand
    // it to another thread meanwhile.
    _waitingOnThread = true;
    const DWORD start = GetTickCount();
    int result = ViewerTimeout;
    for (;;)
    {
      // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives
      // 32 ms.
      DWORD spent = GetTickCount() - start;
      if (spent >= timeoutMs ||
          MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - spent, QS_ALLPOSTMESSAGE) != WAIT_OBJECT_0)
        break;
      MSG msg;
      if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) continue;
      if (msg.message == WM_QUIT)
      {
        // The quit message has been removed from the queue, so it is posted again for the thread's
        // outer loop to see.
        PostQuitMessage(int(msg.wParam));
        result = ViewerFailed;
        break;
      }
      // Dispatched before the comparison, so messages other than the awaited one still reach their
      // window procedures during the wait.
      DispatchMessageA(&msg);
      if (awaited == 0 || msg.message == awaited)
      {
        reply = msg;
        result = ViewerOk;
        break;
      }
    }
    _waitingOnThread = false;
    return result;
  }
  // Here timeoutMs bounds each single wait, so skipping replies to other messages can make the
  // whole call last longer.
  if (!_arrived || WaitForSingleObject(_arrived, timeoutMs) != WAIT_OBJECT_0) return ViewerTimeout;
  while (awaited != 0 && _lastReply.message != awaited)
  {
    // The window procedure is held until _taken is set; without this it would not go on to the
    // next message until its own wait ran out.
    SetEvent(_taken);
    if (WaitForSingleObject(_arrived, timeoutMs) != WAIT_OBJECT_0) return ViewerTimeout;
  }
  // Copied before _taken is set, since the released window procedure may overwrite _lastReply with
  // the next message.
  reply = _lastReply;
  SetEvent(_taken);
  return ViewerOk;
}

LRESULT CALLBACK ExternalViewer::NotifierWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  auto *viewer = reinterpret_cast<ExternalViewer *>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // Until the object's pointer is stored in the window, and for system messages, the default
  // handling applies.
  if (!viewer || message < WM_APP || message == ViewerUpdated) return DefWindowProcA(window, message, wParam, lParam);
  if (message == ViewerUpdateRequest)
    return viewer->UpdateOnWorkingThread(reinterpret_cast<LODObject *>(lParam), reinterpret_cast<const char *>(wParam));
  MSG &last = viewer->_lastReply;
  last.hwnd = window;
  last.message = message;
  last.wParam = wParam;
  last.lParam = lParam;
  last.time = DWORD(GetMessageTime());
  // When the working thread itself is waiting, it takes the message from its own loop. Blocking
  // here would then stall the very thread that has to go on.
  if (!viewer->_waitingOnThread)
  {
    SetEvent(viewer->_arrived);
    WaitForSingleObject(viewer->_taken, ViewerWaits::ReplyTaken);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// With a working thread the update is handed over and the caller goes on once a copy exists;
// without one the model is sent from the calling thread. If the viewer's window has gone, both
// ways lead to Reconnect and another try.
int ExternalViewer::Update(LODObject *model, const char *text, int timeoutMs)
{
  if (!_viewerWindow) return ViewerNotAttached;
  const DWORD timeout = timeoutMs < 0 ? INFINITE : DWORD(timeoutMs);
  for (;;)
  {
    if (_thread)
    {
      // Only tests that the previous update is over. The lock is released at once because the
      // working thread has to take it for itself.
      DWORD wait = WaitForSingleObject(_updateLock, timeout);
      if (wait == WAIT_TIMEOUT) return ViewerBusy;
      if (!Obtained(wait)) return ViewerFailed;
      ReleaseMutex(_updateLock);
      // The notify window gets 1 here, 2 when the caller has been released and 0 when the update
      // is finished.
      if (_config && _config->notifyWindow)
        SendNotifyMessageA(HWND(_config->notifyWindow), _config->notifyMessage, 1, 0);
      // Blocks until the working thread replies, so model and text need to stay valid only until
      // this returns. Zero means the viewer's window has gone.
      if (SendMessageA(_notifier, ViewerUpdateRequest, WPARAM(text), LPARAM(model))) return ViewerOk;
    }
    else if (IsWindow(_viewerWindow))
    {
      if (!_sharedLock && !CreateModelMapping()) return ViewerFailed;
      DWORD wait = WaitForSingleObject(_sharedLock, timeout);
      if (wait == WAIT_TIMEOUT) return ViewerBusy;
      if (!Obtained(wait)) return ViewerFailed;
      SendModel(model, text);
      ReleaseMutex(_sharedLock);
      return ViewerOk;
    }
    int result = Reconnect();
    if (result != ViewerOk) return result;
  }
}

// False tells Update that the viewer's window no longer exists and a reconnect is due.
bool ExternalViewer::UpdateOnWorkingThread(LODObject *model, const char *text)
{
  if (!IsWindow(_viewerWindow)) return false;
  const ExternalViewerConfig &config = _config ? *_config : DefaultConfig();
  // Every wait of the working thread is bounded; the caller's thread only tests the lock.
  if (!Obtained(WaitForSingleObject(_updateLock, ViewerWaits::SharedLock))) return true;
  // Everything that reads the caller's model, the copy and BeforeUpdate alike, has to come before
  // ReplyMessage; after it the caller may change or delete the model.
  LODObject copy;
  MakeViewerCopy(config, *model, copy);
  BeforeUpdate(model->Active(), copy.Active());
  // The caller's text is read after the caller has gone on.
  std::string ownText = text ? text : "";
  // Makes SendMessage in Update return 1 now, while the slow transfer goes on here. There is
  // nobody to release when the call came from this same thread.
  if (InSendMessage()) ReplyMessage(1);
  if (config.notifyWindow) PostMessageA(HWND(config.notifyWindow), config.notifyMessage, 2, 0);
  SendModel(&copy, config.flags & ViewerFlags::NoText ? nullptr : ownText.c_str());
  // Held through the whole transfer, which is what makes GetState answer ViewerBusy meanwhile.
  ReleaseMutex(_updateLock);
  if (config.notifyWindow)
  {
    WaitForInputIdle(_process, ViewerWaits::NotifyIdle);
    PostMessageA(HWND(config.notifyWindow), config.notifyMessage, 0, 0);
  }
  return true;
}

// Makes a block of the first size but keeps an existing mutex, so the same lock guards each later
// block.
bool ExternalViewer::CreateModelMapping()
{
  _reserved = ModelBlockFirstSize;
  _mapping = CreateBlock(_reserved);
  if (!_mapping) return false;
  if (!_sharedLock) _sharedLock = CreateMutexA(&Inheritable, FALSE, nullptr);
  return _sharedLock != nullptr;
}

// False means that the view could not be mapped or the model did not fit; _used changes only when
// it fitted.
bool ExternalViewer::WriteModel(LODObject *model, const char *text)
{
  void *view = MapViewOfFile(_mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
  if (!view) return false;
  uint32_t used = 0;
  bool fitted = WriteModelBlock(static_cast<uint8_t *>(view), _reserved, *model, text, used);
  if (fitted) _used = used;
  UnmapViewOfFile(view);
  return fitted;
}

// Under the shared lock the model is written, the header filled in and fresh duplicates of lock
// and block are posted; then the viewer's reply is awaited. Failures are not reported to the
// caller.
void ExternalViewer::SendModel(LODObject *model, const char *text)
{
  if (!_mapping && !CreateModelMapping()) return;
  if (!Obtained(WaitForSingleObject(_sharedLock, ViewerWaits::SharedLock))) return;
  while (!WriteModel(model, text))
  {
    // The block cannot grow in place, so it is replaced by a larger one and the model is written
    // again from the start. When no next size is left _mapping stays null, and the next call
    // begins again with the first size.
    uint32_t next = NextModelBlockSize(_reserved);
    CloseHandle(_mapping);
    _mapping = next ? CreateBlock(next) : nullptr;
    if (!_mapping)
    {
      ReleaseMutex(_sharedLock);
      return;
    }
    _reserved = next;
  }
  // Written last, once the final block is known, so the notifier handle and phase time go into the
  // block that is really sent.
  if (void *header = MapViewOfFile(_mapping, FILE_MAP_ALL_ACCESS, 0, 0, ModelBlockReserve))
  {
    const ExternalViewerConfig &config = _config ? *_config : DefaultConfig();
    WriteModelBlockHeader(static_cast<uint8_t *>(header), uint32_t(HandleToULong(_notifier)), config.headerValue,
                          CurrentPhaseTime(*model));
    UnmapViewOfFile(header);
  }
  HANDLE lock = DuplicateIntoViewer(_sharedLock);
  HANDLE block = DuplicateIntoViewer(_mapping);
  PostWithHandles(ViewerModel, WPARAM(lock), LPARAM(block), lock, block);
  ReleaseMutex(_sharedLock);
  MSG reply;
  WaitForReply(reply, ViewerWaits::ModelReply, ViewerModel);
  if (_config && (_config->flags & ViewerFlags::RaiseAfterUpdate))
  {
    const UINT how = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOSENDCHANGING;
    // Making the window topmost and then normal again lifts it above other windows without
    // activating it.
    SetWindowPos(_viewerWindow, HWND_TOPMOST, 0, 0, 0, 0, how);
    SetWindowPos(_viewerWindow, HWND_NOTOPMOST, 0, 0, 0, 0, how);
  }
}

// Passes text through the global atom table and learns of its receipt by watching the atom
// disappear, which happens when the receiver deletes it. Blocks for up to AtomChecks pauses of
// AtomPause ms. Windows limits atom strings to 255 bytes, so longer text gives ViewerFailed.
int ExternalViewer::PostAtom(UINT message, const char *text)
{
  ATOM atom = GlobalAddAtomA(text);
  if (!atom) return ViewerFailed;
  PostMessageA(_viewerWindow, message, 0, LPARAM(atom));
  bool gone = false;
  for (uint32_t i = 0; i < ViewerWaits::AtomChecks && !gone; ++i)
  {
    gone = GlobalFindAtomA(text) != atom;
    if (!gone) Sleep(ViewerWaits::AtomPause);
  }
  // Deleted only while it is still ours: a taken atom's number may already be reused.
  if (!gone) GlobalDeleteAtom(atom);
  return gone ? ViewerOk : ViewerFailed;
}

int ExternalViewer::PostText(const char *text)
{
  // This form, used throughout, relies on ViewerOk being 0: any other result is returned at once.
  if (int result = EnsureWindow()) return result;
  return PostAtom(ViewerText, text ? text : "");
}

int ExternalViewer::PostTextOrNone(const char *text)
{
  if (int result = EnsureWindow()) return result;
  if (!text)
  {
    // A valid atom is never 0, so an lParam of 0 can stand for no text. There is no atom to watch,
    // hence no wait.
    PostMessageA(_viewerWindow, ViewerTextOrNone, 0, 0);
    return ViewerOk;
  }
  return PostAtom(ViewerTextOrNone, text);
}

int ExternalViewer::GetState()
{
  if (int result = EnsureWindow()) return result;
  if (!_updateLock) return ViewerFailed;
  // A zero timeout only looks at the lock, and an obtained one is given back at once so that the
  // query does not hold up an update.
  DWORD wait = WaitForSingleObject(_updateLock, 0);
  if (Obtained(wait))
  {
    ReleaseMutex(_updateLock);
    return ViewerOk;
  }
  return wait == WAIT_TIMEOUT ? ViewerBusy : ViewerFailed;
}

// ViewerOk says only that the window exists; Windows may refuse the change of foreground, and that
// is not checked.
int ExternalViewer::BringToFront()
{
  if (int result = EnsureWindow()) return result;
  SetForegroundWindow(_viewerWindow);
  ShowWindow(_viewerWindow, SW_RESTORE);
  return ViewerOk;
}

int ExternalViewer::IsForeground()
{
  if (int result = EnsureWindow()) return result;
  return GetForegroundWindow() == _viewerWindow ? ViewerOk : ViewerFailed;
}

int ExternalViewer::SendValues(float a, float b)
{
  if (int result = EnsureWindow()) return result;
  PostMessageA(_viewerWindow, ViewerValues, FloatBits(a), LPARAM(FloatBits(b)));
  return ViewerOk;
}

int ExternalViewer::GetValues(float *a, float *b)
{
  if (int result = EnsureWindow()) return result;
  // The same message as in SendValues: a wParam of all ones marks it as a question and lParam
  // names the window to answer. As a float that pattern is a NaN, so no ordinary value of a looks
  // like it.
  PostMessageA(_viewerWindow, ViewerValues, 0xFFFFFFFFu, LPARAM(_notifier));
  MSG reply;
  // Any failed wait is reported as ViewerTimeout, and the outputs are then left untouched.
  if (WaitForReply(reply, ViewerWaits::Reply, ViewerValues) != ViewerOk) return ViewerTimeout;
  if (a) *a = BitsFloat(uint32_t(reply.wParam));
  if (b) *b = BitsFloat(uint32_t(reply.lParam));
  return ViewerOk;
}

int ExternalViewer::Redraw()
{
  if (int result = EnsureWindow()) return result;
  PostMessageA(_viewerWindow, ViewerRedraw, 0, LPARAM(_notifier));
  MSG reply;
  return WaitForReply(reply, ViewerWaits::Reply, ViewerRedraw) == ViewerOk ? ViewerOk : ViewerTimeout;
}

int ExternalViewer::QueryValue(int value, int *answer)
{
  if (int result = EnsureWindow()) return result;
  // Going through uint32_t keeps a negative value from being sign-extended in 64-bit builds: -1 is
  // sent as 0xFFFFFFFF.
  PostMessageA(_viewerWindow, ViewerQueryValue, WPARAM(uint32_t(value)), LPARAM(_notifier));
  MSG reply;
  if (WaitForReply(reply, ViewerWaits::Reply, ViewerQueryValue) != ViewerOk) return ViewerTimeout;
  if (answer) *answer = int(reply.lParam);
  return ViewerOk;
}

int ExternalViewer::QueryState(int *a, int *b)
{
  if (int result = EnsureWindow()) return result;
  PostMessageA(_viewerWindow, ViewerQueryState, 0, LPARAM(_notifier));
  MSG reply;
  if (WaitForReply(reply, ViewerWaits::Reply, ViewerQueryState) != ViewerOk) return ViewerTimeout;
  if (a) *a = int(reply.wParam);
  if (b) *b = int(reply.lParam);
  return ViewerOk;
}

// Block layout: notifier handle at 0, size at 4, zero at 8, size again at 12, the data from 16 and
// then the name with its terminator. Ten data bytes and the name "ab" end at byte 28, within the
// 33 reserved.
int ExternalViewer::SendBlob(const char *name, const void *data, int size)
{
  if (int result = EnsureWindow()) return result;
  if (size < 0 || (size > 0 && !data)) return ViewerFailed;
  if (!name) name = "";
  const uint32_t n = uint32_t(size);
  const uint32_t nameLength = uint32_t(strlen(name));
  HANDLE mapping = CreateBlock(n + nameLength + 21);
  if (!mapping) return ViewerFailed;
  // Created already owned, because the message is posted before the block is filled: a viewer that
  // waits on its duplicate cannot read until the release below.
  HANDLE mutex = CreateMutexA(&Inheritable, TRUE, nullptr);
  HANDLE mutexThere = mutex ? DuplicateIntoViewer(mutex) : nullptr;
  HANDLE mappingThere = DuplicateIntoViewer(mapping);
  if (!mutexThere || !mappingThere)
  {
    if (mutexThere) PackagePeer::CloseThere(_process, mutexThere);
    if (mappingThere) PackagePeer::CloseThere(_process, mappingThere);
    if (mutex) CloseHandle(mutex);
    CloseHandle(mapping);
    return ViewerFailed;
  }
  PostWithHandles(ViewerBlob, WPARAM(mutexThere), LPARAM(mappingThere), mutexThere, mappingThere);
  if (auto *view = static_cast<uint8_t *>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0)))
  {
    PutWord(view, uint32_t(HandleToULong(_notifier)));
    PutWord(view + 4, n);
    PutWord(view + 8, 0);
    PutWord(view + 12, n);
    if (n) memcpy(view + 16, data, n);
    memcpy(view + 16 + n, name, nameLength + 1);
    UnmapViewOfFile(view);
  }
  ReleaseMutex(mutex);
  // Closing these handles does not destroy the objects while the viewer still has its duplicates
  // open.
  CloseHandle(mutex);
  CloseHandle(mapping);
  MSG reply;
  if (WaitForReply(reply, ViewerWaits::Reply, ViewerBlob) != ViewerOk) return ViewerTimeout;
  // A zero wParam in the reply is taken as the viewer's refusal.
  return reply.wParam ? ViewerOk : ViewerFailed;
}

/// SetBlock (in given) and GetBlock (out given): a 48-byte block with an event the
/// viewer signals once it has read or filled the block.
int ExternalViewer::SendSettingBlock(const void *in, void *out)
{
  EventBlock block(ViewerSettingBlock);
  if (!block.Ready()) return ViewerFailed;
  // Copied first because the next writes replace the first eight bytes: the event handle goes to 0
  // and the direction, 1 for set and 0 for get, to 4.
  if (in) memcpy(block.view, in, ViewerSettingBlock);
  PutWord(block.view + 4, in ? 1 : 0);
  HANDLE eventThere = DuplicateIntoViewer(block.event);
  PutWord(block.view, uint32_t(HandleToULong(eventThere)));
  block.Unmap();
  HANDLE mappingThere = DuplicateIntoViewer(block.mapping);
  PostWithHandles(ViewerSetting, in ? 1 : 0, LPARAM(mappingThere), mappingThere, eventThere);
  // The answer comes through the event and not as a message, so this wait needs neither the
  // notifier nor WaitForReply.
  if (WaitForSingleObject(block.event, ViewerWaits::Reply) != WAIT_OBJECT_0) return ViewerTimeout;
  if (!out) return ViewerOk;
  const void *back = MapViewOfFile(block.mapping, FILE_MAP_READ, 0, 0, 0);
  if (!back) return ViewerFailed;
  // The whole block is copied, including the two leading words used for the exchange.
  memcpy(out, back, ViewerSettingBlock);
  UnmapViewOfFile(back);
  return ViewerOk;
}

int ExternalViewer::SetBlock(const void *block)
{
  if (int result = EnsureWindow()) return result;
  return block ? SendSettingBlock(block, nullptr) : ViewerFailed;
}

int ExternalViewer::GetBlock(void *block)
{
  if (int result = EnsureWindow()) return result;
  return block ? SendSettingBlock(nullptr, block) : ViewerFailed;
}

int ExternalViewer::PostSetting(int id, int value)
{
  if (int result = EnsureWindow()) return result;
  PostMessageA(_viewerWindow, ViewerSetting, WPARAM(uint32_t(id)), LPARAM(uint32_t(value)));
  return ViewerOk;
}

// The message does not tell a float from an integer: 1.0f arrives just as PostSetting's 1065353216
// would, so the meaning has to follow from id.
int ExternalViewer::PostSettingFloat(int id, float value)
{
  if (int result = EnsureWindow()) return result;
  PostMessageA(_viewerWindow, ViewerSetting, WPARAM(uint32_t(id)), LPARAM(FloatBits(value)));
  return ViewerOk;
}

// Block layout: event handle at 0, the value at 8, the two answers at 12 and 16, the text from 20.
// The text "abc" takes bytes 20 to 23 of the 27 reserved.
int ExternalViewer::ExchangeTextAndValue(const char *text, float value, float *out1, float *out2)
{
  if (int result = EnsureWindow()) return result;
  if (!text) text = "";
  const uint32_t length = uint32_t(strlen(text));
  EventBlock block(length + 24);
  if (!block.Ready()) return ViewerFailed;
  memcpy(block.view + 20, text, length + 1);
  PutWord(block.view + 8, FloatBits(value));
  HANDLE eventThere = DuplicateIntoViewer(block.event);
  PutWord(block.view, uint32_t(HandleToULong(eventThere)));
  block.Unmap();
  HANDLE mappingThere = DuplicateIntoViewer(block.mapping);
  PostWithHandles(ViewerExchange, 0, LPARAM(mappingThere), mappingThere, eventThere);
  // With no outputs wanted the call does not wait. The block closes its own handles on return,
  // while the viewer's duplicates keep the mapping and event alive.
  if (!out1 && !out2) return ViewerOk;
  if (WaitForSingleObject(block.event, ViewerWaits::ExchangeReply) != WAIT_OBJECT_0) return ViewerTimeout;
  auto *back = static_cast<const uint8_t *>(MapViewOfFile(block.mapping, FILE_MAP_READ, 0, 0, 0));
  if (!back) return ViewerFailed;
  uint32_t a, b;
  memcpy(&a, back + 12, 4);
  memcpy(&b, back + 16, 4);
  if (out1) *out1 = BitsFloat(a);
  if (out2) *out2 = BitsFloat(b);
  UnmapViewOfFile(back);
  return ViewerOk;
}

} // namespace KorvaneLib
