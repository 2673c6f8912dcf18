#pragma once
// Collects what the program sends to the debugger output while it lives, as the bytes
// arrive there. On POSIX that output is the error output (captured by GoogleTest). On
// Windows OutputDebugStringA hands each record to a debugger by raising
// DBG_PRINTEXCEPTION_C with the text; a vectored handler sees the exception before the
// system goes on, so the records can be read without a debugger.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

class DebugOutputCapture
{
public:
  DebugOutputCapture()
  {
#if defined(_WIN32)
    Records().clear();
    _handler = AddVectoredExceptionHandler(1, &Handler);
#else
    testing::internal::CaptureStderr();
#endif
  }
  ~DebugOutputCapture() { Stop(); }
  DebugOutputCapture(const DebugOutputCapture &) = delete;
  DebugOutputCapture &operator=(const DebugOutputCapture &) = delete;

  /// Ends the capture; everything sent while it ran.
  std::string Stop()
  {
    if (_stopped) return _text;
    _stopped = true;
#if defined(_WIN32)
    RemoveVectoredExceptionHandler(_handler);
    for (const std::string &r : Records()) _text += r;
#else
    _text = testing::internal::GetCapturedStderr();
#endif
    return _text;
  }

private:
  bool _stopped = false;
  std::string _text;
#if defined(_WIN32)
  void *_handler = nullptr;
  static std::vector<std::string> &Records()
  {
    static std::vector<std::string> records;
    return records;
  }
  static LONG CALLBACK Handler(EXCEPTION_POINTERS *info)
  {
    const EXCEPTION_RECORD *r = info->ExceptionRecord;
    if (r->ExceptionCode == DBG_PRINTEXCEPTION_C && r->NumberParameters >= 2 && r->ExceptionInformation[0] > 0)
      Records().emplace_back(reinterpret_cast<const char *>(r->ExceptionInformation[1]),
                             size_t(r->ExceptionInformation[0] - 1));
    return EXCEPTION_CONTINUE_SEARCH;
  }
#endif
};
