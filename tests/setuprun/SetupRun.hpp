#pragma once
// Whole runs of the installer program: a folder of the test with the files a run reads
// (".\setup.dat", ".\setup.csv", sources), the program started there as a child process
// and driven through its windows, and what it leaves behind read back.

#include "common/TempFolder.hpp"
#include "common/WindowDriver.hpp"
#include "common/WinePath.hpp"

#include <fstream>
#include <string>
#include <vector>

namespace SetupRun
{

/// A command line that starts the program with the arguments.
inline std::string CommandLine(const char *posixPath, const std::string &arguments)
{
  return "\"" + WinePath(posixPath) + "\"" + (arguments.empty() ? "" : " " + arguments);
}

/// Writes a file byte for byte.
inline void Write(const std::string &path, const std::string &bytes)
{
  std::ofstream(path, std::ios::binary) << bytes;
}

/// The boxes a run shows, one after the other: waits for a box with the caption, reads
/// its text, presses a button and waits for it to go. "" when no box came.
inline std::string Answer(WindowDriver &run, const char *caption, int button, int timeoutMs = PeerWaitMs)
{
  HWND box = run.WaitForWindow(caption, timeoutMs);
  if (!box) return "";
  std::string text = run.MessageText(box);
  run.Press(box, button);
  run.WaitClosed(box);
  return text;
}

/// Answers every box with the caption with the button until the program ends (or the
/// time is up); the boxes' texts in order. The exit code is then the driver's.
inline std::vector<std::string> AnswerAll(WindowDriver &run, const char *caption, int button, int timeoutMs = PeerWaitMs)
{
  std::vector<std::string> texts;
  for (DWORD start = GetTickCount(); GetTickCount() - start < DWORD(timeoutMs);)
  {
    if (run.WaitExit(0)) break;
    HWND box = run.WaitForWindow(caption, 100);
    if (!box) continue;
    texts.push_back(run.MessageText(box));
    run.Press(box, button);
    run.WaitClosed(box);
  }
  return texts;
}

} // namespace SetupRun
