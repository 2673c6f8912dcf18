#pragma once
// A message object for tests: installed for the life of the capture, it records every
// message the library sends (formatted by the default rules of the library) instead of
// writing to the debugger output.

#include "support/base/AppFrame.hpp"
#include "support/base/NumberText.hpp"

#include <string>
#include <vector>

class MessageCapture : public AppFrameFunctions
{
public:
  struct Line
  {
    std::string kind;
    std::string text;
    int level = 0;
  };
  struct ShownLine
  {
    int *handle;
    int duration;
    std::string text;
  };

  std::vector<Line> lines;
  std::vector<ShownLine> shown;

  MessageCapture() : _previous(CurrentAppFrameFunctions) { CurrentAppFrameFunctions = this; }
  ~MessageCapture() override { CurrentAppFrameFunctions = _previous; }

  void LogMessage(const char *f, va_list a) override { Add("log", f, a); }
  void ErrorMessage(const char *f, va_list a) override { Add("error", f, a); }
  void FailureMessage(const char *f, va_list a) override { Add("failure", f, a); }
  void UserErrorMessage(const char *f, va_list a) override { Add("user", f, a); }
  void WarningMessage(const char *f, va_list a) override { Add("warning", f, a); }
  void LevelErrorMessage(int level, const char *f, va_list a) override
  {
    Add("level", f, a);
    lines.back().level = level;
  }
  void ShowMessageLine(int *handle, int, int duration, const char *text) override
  {
    shown.push_back({handle, duration, text});
  }

  /// All recorded texts, one per line, for compact expectations.
  std::string Joined() const
  {
    std::string all;
    for (const Line &l : lines) all += l.text + "\n";
    return all;
  }

private:
  void Add(const char *kind, const char *format, va_list args)
  {
    char buf[2048];
    buf[sizeof(buf) - 1] = 0;
    NumText::VFormat(buf, sizeof(buf) - 1, format, args);
    lines.push_back({kind, buf, 0});
  }
  AppFrameFunctions *_previous;
};
