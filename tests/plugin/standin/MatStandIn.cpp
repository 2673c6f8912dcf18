// A stand-in for the material-editor plug-in "mat.dll", for the tests of Lumaret's host.
//
// Its plug-in object and editor object are plain tables of functions by slot number, and
// it calls the host's objects by slot index only, as a plug-in built by another compiler
// would (thiscall on x86). Two environment variables steer it:
//
//   MAT_STANDIN_LOG    a file to which it appends one line per call and result:
//                        entry                     KorvanePluginMain
//                        plugin <n>                plug-in operation n (not 12, the
//                                                  pre-translation of every message)
//                        editor 1                  the host connected the editor
//                        open:<file>               editor operation 2
//                        <call> -> <result>        one host call of the list below
//   MAT_STANDIN_CALLS  host calls run on every open, separated by ";": a face letter, a
//                      slot number (first = 1) and arguments after a blank, separated by
//                      ",". Faces: g the IPluginGeneralAppSide from the entry, m the
//                      IMatAppSide from the connection, s the object of the last g4, v of
//                      g7, p of g23, h of g24. Missing arguments are 0 or "" (g14 takes
//                      path,flags; s operations a file and a comment; v7 a model address
//                      in hex, a text and a time-out; g1, m1 and the like numbers).
//
// Results are logged as numbers, true/false, texts in double quotes, "done" for none and
// object#<k> for pointers (k counts distinct objects from 1; null for none). s36's clone is
// deleted at once through its slot 1 ("deleted" follows).
//
// Variants by definition: MAT_STANDIN_NO_EXPORT (no KorvanePluginMain),
// MAT_STANDIN_NULL_ENTRY (the entry gives null), MAT_STANDIN_NULL_EDITOR (operation 1
// gives no editor).

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if defined(__i386__)
#define SLOT_CALL __attribute__((thiscall))
#else
#define SLOT_CALL
#endif

namespace
{

std::string Environment(const char *name)
{
  char value[32768];
  DWORD n = GetEnvironmentVariableA(name, value, sizeof(value));
  return n > 0 && n < sizeof(value) ? std::string(value, n) : std::string();
}

void Log(const std::string &line)
{
  std::string path = Environment("MAT_STANDIN_LOG");
  if (path.empty()) return;
  FILE *file = fopen(path.c_str(), "ab");
  if (!file) return;
  fprintf(file, "%s\n", line.c_str());
  fclose(file);
}

/// Calls slot n (first = 1) of an object's table.
template <class R, class... A>
R Slot(void *object, int n, A... args)
{
  using Function = R(SLOT_CALL *)(void *, A...);
  Function function = reinterpret_cast<Function>((*static_cast<void ***>(object))[n - 1]);
  return function(object, args...);
}

std::vector<const void *> TheObjects;

std::string Object(const void *p)
{
  if (!p) return "null";
  size_t k = 0;
  while (k < TheObjects.size() && TheObjects[k] != p) ++k;
  if (k == TheObjects.size()) TheObjects.push_back(p);
  return "object#" + std::to_string(k + 1);
}

std::string Number(int32_t n) { return std::to_string(n); }
std::string Truth(bool b) { return b ? "true" : "false"; }
std::string Text(const char *t) { return t ? "\"" + std::string(t) + "\"" : "null"; }

struct Faces
{
  void *g = nullptr, *m = nullptr, *s = nullptr, *v = nullptr, *p = nullptr, *h = nullptr;
};
Faces TheFaces;

/// One call of the list; its result as logged.
std::string Run(char face, int slot, const std::vector<std::string> &args)
{
  auto text = [&](size_t i) { return i < args.size() ? args[i].c_str() : ""; };
  auto number = [&](size_t i) { return i < args.size() ? int32_t(strtol(args[i].c_str(), nullptr, 0)) : 0; };
  const char *file = text(0);
  const char *files[] = {file};
  void *g = TheFaces.g, *m = TheFaces.m, *s = TheFaces.s, *v = TheFaces.v, *p = TheFaces.p, *h = TheFaces.h;
  switch (face)
  {
  case 'g':
    switch (slot)
    {
    case 1: Slot<void>(g, 1, number(0)); return "done";
    case 2: case 3: case 15: case 16: return Number(Slot<int32_t>(g, slot));
    case 4: return Object(TheFaces.s = Slot<void *>(g, 4));
    case 5: case 22: return Text(Slot<const char *>(g, slot, number(0)));
    case 6: case 8: case 21: return Truth(Slot<bool>(g, slot));
    case 7: return Object(TheFaces.v = Slot<void *>(g, 7));
    case 9: case 13: return Number(Slot<int32_t>(g, slot, number(0), number(1)));
    case 10: case 11: case 12: return Truth(Slot<bool>(g, slot, number(0), number(1), number(2)));
    case 14: return Number(Slot<int32_t>(g, 14, text(0), number(1), static_cast<void *>(nullptr)));
    case 17: case 18: case 20: return Truth(Slot<bool>(g, slot, number(0)));
    case 19: return Truth(Slot<bool>(g, slot, number(0), number(1)));
    case 23: return Object(TheFaces.p = Slot<void *>(g, 23));
    case 24: return Object(TheFaces.h = Slot<void *>(g, 24));
    }
    break;
  case 'm':
    switch (slot)
    {
    case 1: return Number(Slot<int32_t>(m, 1, number(0)));
    case 2: return Truth(Slot<bool>(m, 2));
    case 3: return Number(Slot<int32_t>(m, 3, number(0), number(1), number(2), number(3), number(4)));
    case 4: return Number(Slot<int32_t>(m, 4, number(0), number(1), number(2)));
    case 5: Slot<void>(m, 5, number(0)); return "done";
    case 6: Slot<void>(m, 6); return "done";
    case 7: return Number(Slot<int32_t>(m, 7));
    }
    break;
  case 'h':
    switch (slot)
    {
    case 1: Slot<void>(h, 1, number(0)); return "done";
    case 2: return Number(Slot<int32_t>(h, 2, number(0)));
    case 3: case 4: return Number(Slot<int32_t>(h, slot));
    }
    break;
  case 'p':
    switch (slot)
    {
    case 2: case 3: case 5: Slot<void>(p, slot); return "done";
    case 4: return Truth(Slot<bool>(p, 4));
    case 6: Slot<void>(p, 6, number(0), number(1)); return "done";
    }
    break;
  case 's':
    switch (slot)
    {
    case 2: return Number(Slot<int32_t>(s, 2, text(0), text(1), text(2), number(3), text(4)));
    case 3: case 8: return Number(Slot<int32_t>(s, slot, text(0), text(1), text(2), text(3)));
    case 4: case 7: return Number(Slot<int32_t>(s, slot));
    case 5: return Truth(Slot<bool>(s, 5));
    case 6: return Truth(Slot<bool>(s, 6, text(0), text(1), text(2), text(3)));
    case 9: case 16: case 23: return Number(Slot<int32_t>(s, slot, files, int32_t(1)));
    case 10: case 17: case 22: case 24: case 25: case 27: return Number(Slot<int32_t>(s, slot, file));
    case 11: return Number(Slot<int32_t>(s, 11, file, number(1)));
    case 12: case 14: case 18: case 20: return Number(Slot<int32_t>(s, slot, files, int32_t(1), text(1)));
    case 13: case 15: case 19: case 21: return Number(Slot<int32_t>(s, slot, file, text(1)));
    case 26:
    {
      int32_t status = 0;
      int32_t result = Slot<int32_t>(s, 26, files, int32_t(1), &status);
      return Number(result) + " status " + Number(status);
    }
    case 28: case 29: case 30: case 31: case 37: return Truth(Slot<bool>(s, slot, file));
    case 32: case 33: case 34: case 35: return Text(Slot<const char *>(s, slot));
    case 36:
    {
      void *clone = Slot<void *>(s, 36);
      std::string result = Object(clone);
      if (clone) Slot<void>(clone, 1, uint32_t(1)), result += ", deleted";
      return result;
    }
    case 38: return Truth(Slot<bool>(s, 38, text(0), text(1)));
    }
    break;
  case 'v':
    switch (slot)
    {
    case 7:
      return Number(Slot<int32_t>(v, 7, reinterpret_cast<void *>(uintptr_t(strtoull(text(0), nullptr, 16))),
                                  text(1), number(2)));
    case 8: case 18: return Number(Slot<int32_t>(v, slot, text(0)));
    default:
      if (slot >= 1 && slot <= 6) return Number(Slot<int32_t>(v, slot));
      if (slot == 9 || slot == 10 || slot == 11 || slot == 14) return Number(Slot<int32_t>(v, slot));
    }
    break;
  }
  return "unknown";
}

void RunCalls()
{
  TheObjects.clear();
  std::string list = Environment("MAT_STANDIN_CALLS");
  size_t at = 0;
  while (at < list.size())
  {
    size_t end = list.find(';', at);
    if (end == std::string::npos) end = list.size();
    std::string item = list.substr(at, end - at);
    at = end + 1;
    if (item.size() < 2) continue;
    std::vector<std::string> args;
    size_t blank = item.find(' ');
    if (blank != std::string::npos)
    {
      std::string rest = item.substr(blank + 1);
      for (size_t from = 0;;)
      {
        size_t comma = rest.find(',', from);
        args.push_back(rest.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
      }
    }
    int slot = atoi(item.c_str() + 1);
    std::string result = Run(item[0], slot, args);
    Log(item + " -> " + result);
  }
}

// --- The editor object ------------------------------------------------------------------

struct TableObject
{
  void **table;
};

void SLOT_CALL EditorConnect(TableObject *, void *host)
{
  TheFaces.m = host;
  Log("editor 1");
}

void SLOT_CALL EditorOpen(TableObject *, const char *file)
{
  Log(std::string("open:") + (file ? file : "(null)"));
  RunCalls();
}

void *EditorTable[] = {reinterpret_cast<void *>(&EditorConnect), reinterpret_cast<void *>(&EditorOpen)};
[[maybe_unused]] TableObject TheEditor = {EditorTable};

// --- The plug-in object -----------------------------------------------------------------

void *SLOT_CALL PluginEditor(TableObject *, int32_t)
{
  Log("plugin 1");
#ifdef MAT_STANDIN_NULL_EDITOR
  return nullptr;
#else
  return &TheEditor;
#endif
}

void SLOT_CALL PluginShutdown(TableObject *) { Log("plugin 2"); }
void SLOT_CALL PluginConnected(TableObject *, int32_t) { Log("plugin 3"); }
void SLOT_CALL PluginUnused(TableObject *) { Log("plugin unused"); }
void SLOT_CALL PluginFinal(TableObject *) { Log("plugin 9"); }
int32_t SLOT_CALL PluginPreTranslate(TableObject *, MSG *) { return 0; }

void *PluginTable[] = {
    reinterpret_cast<void *>(&PluginEditor),    reinterpret_cast<void *>(&PluginShutdown),
    reinterpret_cast<void *>(&PluginConnected), reinterpret_cast<void *>(&PluginUnused),
    reinterpret_cast<void *>(&PluginUnused),    reinterpret_cast<void *>(&PluginUnused),
    reinterpret_cast<void *>(&PluginUnused),    reinterpret_cast<void *>(&PluginUnused),
    reinterpret_cast<void *>(&PluginFinal),     reinterpret_cast<void *>(&PluginUnused),
    reinterpret_cast<void *>(&PluginUnused),    reinterpret_cast<void *>(&PluginPreTranslate),
};
[[maybe_unused]] TableObject ThePlugin = {PluginTable};

} // namespace

#ifndef MAT_STANDIN_NO_EXPORT
extern "C" __declspec(dllexport) void *KorvanePluginMain(void *host)
{
  Log("entry");
  TheFaces.g = host;
#ifdef MAT_STANDIN_NULL_ENTRY
  return nullptr;
#else
  return &ThePlugin;
#endif
}
#endif
