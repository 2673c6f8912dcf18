// BoxAnswer: waits for a message box of another program and presses its OK button, for
// tests that start a window program from the shell and look at what the shell sees.
//
//   BoxAnswer TITLE PROGRAM   waits up to 2 min for a visible window titled TITLE of a
//                             process whose program file is named PROGRAM, writes the
//                             box's text to the standard output and presses OK
//
// It exits with 0 when it pressed a box, 1 when none came in time, 2 on bad arguments.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

// The program starts beside it and may take long to show its box on a busy machine.
constexpr DWORD WaitMs = 120000;
/// The item of a message box that holds its text.
constexpr int MessageTextItem = 0xFFFF;

struct Search
{
  const char *title;
  const char *program;
  HWND found;
};

/// The file name of the process that owns the window ("" when it cannot be read).
std::string ProgramOf(HWND window)
{
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (!process) return "";
  char path[MAX_PATH];
  DWORD length = MAX_PATH;
  BOOL read = QueryFullProcessImageNameA(process, 0, path, &length);
  CloseHandle(process);
  if (!read) return "";
  std::string file(path, length);
  return file.substr(file.find_last_of('\\') + 1);
}

BOOL CALLBACK FindBox(HWND window, LPARAM param)
{
  Search &search = *reinterpret_cast<Search *>(param);
  char title[256];
  if (!IsWindowVisible(window) || !GetWindowTextA(window, title, sizeof(title)) || strcmp(title, search.title))
    return TRUE;
  if (_stricmp(ProgramOf(window).c_str(), search.program)) return TRUE;
  search.found = window;
  return FALSE;
}

} // namespace

int main(int argc, char **argv)
{
  if (argc != 3)
  {
    fprintf(stderr, "usage: BoxAnswer TITLE PROGRAM\n");
    return 2;
  }
  Search search = {argv[1], argv[2], nullptr};
  for (DWORD start = GetTickCount(); !search.found && GetTickCount() - start < WaitMs; Sleep(50))
    EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
  if (!search.found) return 1;
  char text[1024] = "";
  GetDlgItemTextA(search.found, MessageTextItem, text, sizeof(text));
  printf("%s\n", text);
  fflush(stdout);
  PostMessageA(search.found, WM_COMMAND, IDOK, 0);
  return 0;
}
