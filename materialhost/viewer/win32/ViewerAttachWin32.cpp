// Finding, starting, attaching and detaching the viewer.

#include "materialhost/win32/PeerWin32.hpp"
#include "materialhost/viewer/win32/ExternalViewer.hpp"
#include "materialhost/viewer/ViewerSearch.hpp"

#include <process.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace KorvaneLib
{

namespace
{

// SYNCHRONIZE serves the wait in Restart, whose duplicate has the same access, and
// PROCESS_DUP_HANDLE is needed to place handles in the viewer's process.
constexpr DWORD ViewerProcessRights =
  SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_SET_INFORMATION | PROCESS_DUP_HANDLE | PROCESS_TERMINATE;

/// Whether a process of the snapshot has a module whose path starts with the candidate.
bool ProcessHasModule(DWORD process, const std::string &candidate)
{
  HANDLE modules = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, process);
  if (modules == INVALID_HANDLE_VALUE) return false;
  MODULEENTRY32 module = {};
  module.dwSize = sizeof(module);
  bool found = false;
  for (BOOL more = Module32First(modules, &module); more && !found; more = Module32Next(modules, &module))
    found = ModulePathMatches(module.szExePath, candidate);
  CloseHandle(modules);
  return found;
}

/// Probes the windows of the threads of every process matching the candidate.
HWND SearchProcesses(HANDLE snapshot, const std::string &candidate, DWORD launcher)
{
  PROCESSENTRY32 process = {};
  process.dwSize = sizeof(process);
  for (BOOL more = Process32First(snapshot, &process); more; more = Process32Next(snapshot, &process))
  {
    if (launcher && process.th32ParentProcessID != launcher) continue;
    if (!ProcessHasModule(process.th32ProcessID, candidate)) continue;
    THREADENTRY32 thread = {};
    thread.dwSize = sizeof(thread);
    for (BOOL t = Thread32First(snapshot, &thread); t; t = Thread32Next(snapshot, &thread))
    {
      if (thread.th32OwnerProcessID != process.th32ProcessID) continue;
      HWND found = nullptr;
      EnumThreadWindows(thread.th32ThreadID, ExternalViewer::ProbeViewerWindow, LPARAM(&found));
      if (found) return found;
    }
  }
  return nullptr;
}

} // namespace

// Posts the state query with a probe window of its own as the reply address; a window that posts
// the same message back is taken as the viewer. The probe belongs to the calling thread, so the
// reply must be fetched in the loop here. TRUE lets the enumeration go on.
BOOL CALLBACK ExternalViewer::ProbeViewerWindow(HWND window, LPARAM out)
{
  HWND probe = CreateWindowExA(0, ViewerNames::ProbeClass, ViewerNames::ProbeText,
                               WS_VISIBLE | WS_OVERLAPPEDWINDOW | SS_CENTERIMAGE | SS_CENTER, 100, 100, 200, 50, nullptr,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!probe) return TRUE;
  UpdateWindow(probe);
  PostMessageA(window, ViewerQueryState, 0, LPARAM(probe));
  // One second in all, however many other messages come meanwhile.
  const DWORD start = GetTickCount();
  bool answered = false;
  for (;;)
  {
    // Unsigned subtraction holds across a wrap of the tick count: from 0xFFFFFF00 to 0x100 it
    // gives 0x200, which is 512 milliseconds.
    DWORD spent = GetTickCount() - start;
    if (spent >= ViewerWaits::Probe) break;
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, ViewerWaits::Probe - spent, QS_ALLPOSTMESSAGE) != WAIT_OBJECT_0)
      break;
    MSG msg;
    if (!PeekMessageA(&msg, probe, 0, 0, PM_REMOVE)) continue;
    if (msg.message == ViewerQueryState)
    {
      answered = true;
      break;
    }
    DispatchMessageA(&msg);
  }
  DestroyWindow(probe);
  if (!answered) return TRUE;
  *reinterpret_cast<HWND *>(out) = window;
  return FALSE;
}

// One snapshot serves all candidates, so they are compared against the same processes. When none
// answers, the window is looked up by class and title, without a probe and whatever the launcher.
HWND ExternalViewer::FindViewer(const char *path, DWORD launcher)
{
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS | TH32CS_SNAPTHREAD, 0);
  HWND found = nullptr;
  if (snapshot != INVALID_HANDLE_VALUE)
  {
    for (const std::string &candidate : ViewerPathCandidates(path ? path : ""))
      if ((found = SearchProcesses(snapshot, candidate, launcher)) != nullptr) break;
    CloseHandle(snapshot);
  }
  if (found) return found;
  return FindWindowA(ViewerNames::ViewerClass, ViewerNames::ViewerTitle);
}

bool ExternalViewer::FindLockFile(const char *path, char *buffer)
{
  for (const std::string &name : LockFileCandidates(path ? path : ""))
  {
    if (GetFileAttributesA(name.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    // LockFileCandidates leaves out names that do not fit ViewerPathBuffer with their terminator,
    // so a buffer of that size is enough.
    memcpy(buffer, name.c_str(), name.size() + 1);
    return true;
  }
  return false;
}

ExternalViewer::~ExternalViewer() { FinalDetach(); }

ExternalViewerConfig *ExternalViewer::SetConfig(ExternalViewerConfig *config)
{
  ExternalViewerConfig *old = _config;
  _config = config;
  return old;
}

// Creates the notifier window itself, since a window's messages go to the thread that created it.
// The loop ends on WM_QUIT, which Cleanup and FinalDetach post.
unsigned __stdcall ExternalViewer::WorkingThread(void *self)
{
  ExternalViewer &viewer = *static_cast<ExternalViewer *>(self);
  viewer._arrived = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  viewer._taken = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  char title[32];
  snprintf(title, sizeof(title), ViewerNames::NotifierTitle, unsigned(HandleToULong(viewer._viewerWindow)));
  HWND window = CreateWindowExA(0, ViewerNames::NotifierClass, title, 0, 0, 0, 0, 0, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  if (window) SetWindowLongPtrA(window, GWLP_USERDATA, LONG_PTR(&viewer));
  viewer._notifier = window;
  // Set even if the window could not be created, so that StartWorkingThread stops waiting;
  // _notifier is written before it.
  viewer._threadReady = true;
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0)
  {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (window) DestroyWindow(window);
  CloseHandle(viewer._arrived);
  CloseHandle(viewer._taken);
  viewer._arrived = viewer._taken = nullptr;
  return 0;
}

int ExternalViewer::StartWorkingThread()
{
  if (_config && (_config->flags & ViewerFlags::NoWorkingThread)) return 0;
  _updateLock = CreateMutexA(nullptr, FALSE, nullptr);
  HINSTANCE module = GetModuleHandleA(nullptr);
  WNDCLASSA existing;
  if (!GetClassInfoA(module, ViewerNames::NotifierClass, &existing))
  {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = NotifierWndProc;
    windowClass.hInstance = module;
    windowClass.lpszClassName = ViewerNames::NotifierClass;
    RegisterClassA(&windowClass);
  }
  unsigned id = 0;
  _thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, WorkingThread, this, 0, &id));
  _threadId = id;
  if (!_thread) return 0;
  // The post succeeds once the thread's queue exists; the notifier window is the
  // thread's first act, and it is known once the thread says it is ready.
  while (!PostThreadMessageA(_threadId, ViewerThreadStarted, 0, 0)) Sleep(10);
  // Waits in steps of 10 milliseconds and also stops when the thread has ended, as it could then
  // no longer set the flag.
  while (!_threadReady && WaitForSingleObject(_thread, 10) == WAIT_TIMEOUT) {}
  return 0;
}

HANDLE ExternalViewer::OpenViewerProcess(HWND window)
{
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  return id ? OpenProcess(ViewerProcessRights, TRUE, id) : nullptr;
}

// Takes over the process handle, which Cleanup closes. The window is stored before the thread
// starts, because the thread builds its notifier's title from it.
int ExternalViewer::Remember(HWND window, HANDLE process)
{
  _viewerWindow = window;
  _process = process;
  return StartWorkingThread();
}

int ExternalViewer::Attach()
{
  HWND window = FindViewer(_config ? _config->viewerPath.Data() : "", 0);
  if (!window) return ViewerNotFound;
  HANDLE process = OpenViewerProcess(window);
  if (!process) return ViewerNotFound;
  // A failed wait is reported as a timeout too. The handle is not remembered yet, so it is closed
  // here.
  if (WaitForInputIdle(process, ViewerWaits::AttachIdle) != 0)
  {
    CloseHandle(process);
    return ViewerTimeout;
  }
  return Remember(window, process);
}

int ExternalViewer::Start()
{
  if (!_config) return ViewerNoConfig;
  // Any failure to attach, a timeout included, leads on to starting a new viewer.
  if (!(_config->flags & ViewerFlags::AlwaysStartNew) && Attach() == ViewerOk) return ViewerOk;

  std::string folder = ViewerStartFolder(_config->workingFolder.Data(), _config->commandLine.Data());
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  if (_config->stdInput && _config->stdOutput)
  {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = _config->stdInput;
    startup.hStdOutput = _config->stdOutput;
    startup.hStdError = _config->stdError ? _config->stdError : _config->stdOutput;
  }
  // CreateProcessA takes a writable command line, so it gets a copy of the configured one.
  std::string commandLine = _config->commandLine.Data();
  PROCESS_INFORMATION started = {};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &started))
    return ViewerNotCreated;

  char lockFile[ViewerPathBuffer];
  if (FindLockFile(_config->viewerPath.Data(), lockFile))
  {
    // A launcher: the viewer is its child.
    CloseHandle(started.hProcess);
    CloseHandle(started.hThread);
    HWND window = nullptr;
    for (uint32_t i = 0; i < ViewerWaits::LauncherTries && !window; ++i)
    {
      // The lock file's name still yields the program's path: C:\T\V.exe.locked gives the
      // candidates C:\T\V, C:\T\V.exe and the whole text. Ten misses add 5 seconds of pauses to
      // the time spent searching.
      window = FindViewer(lockFile, started.dwProcessId);
      if (!window) Sleep(ViewerWaits::LauncherPause);
    }
    if (!window) return ViewerTimeout;
    HANDLE process = OpenViewerProcess(window);
    if (!process) return ViewerNotFound;
    return Remember(window, process);
  }
  return StartStarted(started);
}

// Each round waits for idle, probes the main thread's windows, then waits on that thread, which
// both paces the loop and notices its end. The process handle passes to Remember on success and is
// closed otherwise; giving up does not end the process.
int ExternalViewer::StartStarted(PROCESS_INFORMATION &started)
{
  auto giveUp = [&](int result) {
    SetPriorityClass(started.hProcess, BELOW_NORMAL_PRIORITY_CLASS);
    CloseHandle(started.hProcess);
    CloseHandle(started.hThread);
    return result;
  };
  // A program that goes idle but never answers is given up once startTimeout has passed.
  const DWORD begin = GetTickCount();
  for (;;)
  {
    DWORD spent = GetTickCount() - begin;
    // Must come before the unsigned subtraction below: with 45000 allowed and 44000 spent, 1000
    // remain, but a larger spent than allowed would wrap.
    if (spent >= _config->startTimeout) return giveUp(ViewerTimeout);
    if (WaitForInputIdle(started.hProcess, _config->startTimeout - spent) != 0) return giveUp(ViewerTimeout);
    HWND window = nullptr;
    EnumThreadWindows(started.dwThreadId, ProbeViewerWindow, LPARAM(&window));
    if (window)
    {
      SetPriorityClass(started.hProcess, BELOW_NORMAL_PRIORITY_CLASS);
      CloseHandle(started.hThread);
      return Remember(window, started.hProcess);
    }
    DWORD ended = WaitForSingleObject(started.hThread, ViewerWaits::MainThreadEnd);
    if (ended != WAIT_TIMEOUT) return giveUp(ViewerNotFound);
  }
}

int ExternalViewer::Stop()
{
  if (!_viewerWindow) return ViewerNotAttached;
  // Posted before Cleanup, which forgets the window. Nothing here waits for the viewer to end.
  PostMessageA(_viewerWindow, ViewerStop, 0, 0);
  Cleanup();
  return ViewerOk;
}

int ExternalViewer::Restart()
{
  if (_viewerWindow)
  {
    HANDLE copy = nullptr;
    // Stop closes _process, so a duplicate is kept to wait on. Without the wait, Start could
    // attach to the viewer that is just ending.
    DuplicateHandle(GetCurrentProcess(), _process, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS);
    Stop();
    if (copy)
    {
      WaitForSingleObject(copy, ViewerWaits::RestartEnd);
      CloseHandle(copy);
    }
  }
  return Start();
}

int ExternalViewer::Detach()
{
  if (!_thread) return ViewerNotAttached;
  Cleanup();
  return ViewerOk;
}

// Ends the working thread first, as it may still be using the handles released below, then resets
// the fields so that a later start begins afresh.
void ExternalViewer::Cleanup()
{
  if (_thread)
  {
    PostThreadMessageA(_threadId, WM_QUIT, 0, 0);
    WaitForSingleObject(_thread, INFINITE);
    CloseHandle(_thread);
  }
  if (_sharedLock) WaitForSingleObject(_sharedLock, ViewerWaits::SharedLock);
  if (_mapping) CloseHandle(_mapping);
  if (_sharedLock)
  {
    ReleaseMutex(_sharedLock);
    CloseHandle(_sharedLock);
  }
  if (_process) CloseHandle(_process);
  if (_updateLock) CloseHandle(_updateLock);
  _thread = _process = _mapping = _sharedLock = _updateLock = nullptr;
  _threadId = 0;
  // The next StartWorkingThread waits for this to turn true, so a value left over would end that
  // wait too early.
  _threadReady = false;
  _notifier = _viewerWindow = nullptr;
  _reserved = _used = 0;
}

int ExternalViewer::FinalDetach()
{
  if (!_viewerWindow) return ViewerNotAttached;
  if (_thread)
  {
    PostThreadMessageA(_threadId, WM_QUIT, 0, 0);
    WaitForSingleObject(_thread, ViewerWaits::ThreadEnd);
  }
  char title[32];
  snprintf(title, sizeof(title), ViewerNames::NotifierTitle, unsigned(HandleToULong(_viewerWindow)));
  // Once the thread has ended its own notifier is gone, so a window of this title belongs to
  // another client of the same viewer, or to a thread that outlasted the wait. Detach then leaves
  // the viewer running; otherwise Stop asks it to end.
  if (FindWindowA(ViewerNames::NotifierClass, title)) Detach();
  else Stop();
  return ViewerOk;
}

// Attaches again to a running viewer but does not start one. Stop comes first to release the
// handles of the lost viewer, which Attach would otherwise overwrite.
int ExternalViewer::Reconnect()
{
  if (_config && (_config->flags & (ViewerFlags::AlwaysStartNew | ViewerFlags::NoReconnect))) return ViewerLost;
  Stop();
  return Attach() == ViewerOk ? ViewerOk : ViewerNotFound;
}

} // namespace KorvaneLib
