// The host program's parts that scripts cannot reach directly: switch parsing, the exit
// code, wildcard matching, the folder walk, include folders and preprocess errors. The
// program as a whole is tested by the script cases under tests/scripts/host.

#include "common/MessageCapture.hpp"
#include "common/TempFolder.hpp"
#include "El/Evaluator/CoreTypes.hpp"
#include "scripthost/program/CrashGuard.hpp"
#include "scripthost/program/HostProgram.hpp"
#include "scripthost/program/OutOfMemoryReport.hpp"
#include "support/base/Fatal.hpp"
#include "support/platform/Files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

struct SwitchCase
{
  std::vector<std::string> args;
  const char *set; ///< the letters set, in the order a c d f l p q s w h, then v for --version
  int end;         ///< index of the first argument after the switches
  const char *unknown = nullptr; ///< the first argument that is no switch
};

std::string Letters(const SwitchSet &s)
{
  std::string out;
  if (s.a) out += 'a';
  if (s.c) out += 'c';
  if (s.d) out += 'd';
  if (s.f) out += 'f';
  if (s.l) out += 'l';
  if (s.p) out += 'p';
  if (s.q) out += 'q';
  if (s.s) out += 's';
  if (s.w) out += 'w';
  if (s.h) out += 'h';
  if (s.version) out += 'v';
  return out;
}

TEST(HostSwitches, Table)
{
  const SwitchCase cases[] = {
    {{"KvScript", "-f-s", "x"}, "fs", 2},
    {{"KvScript", "-q", "-a", "x", "-f"}, "aq", 3},
    {{"KvScript", "-a-c-d-f-l-p-q-s-w"}, "acdflpqsw", 2},
    {{"KvScript", "x", "-f"}, "", 1},
    {{"KvScript", "", "-f"}, "", 1},
    {{"KvScript", "-h"}, "h", 2},
    {{"KvScript", "-q", "--help", "x"}, "qh", 3},
    {{"KvScript", "--version"}, "v", 2},
    // Anything but pairs of a switch character and a known letter is unknown; the
    // arguments after it are still read as switches.
    {{"KvScript", "-fs", "x"}, "", 2, "-fs"},
    {{"KvScript", "-F", "x"}, "", 2, "-F"},
    {{"KvScript", "-", "x"}, "", 2, "-"},
    {{"KvScript", "-w-", "x"}, "", 2, "-w-"},
    {{"KvScript", "--f", "x"}, "", 2, "--f"},
    {{"KvScript", "-x", "-q", "-y", "x"}, "q", 4, "-x"},
    {{"KvScript", "--helpme"}, "", 2, "--helpme"},
#ifdef _WIN32
    {{"KvScript", "/f/s", "x"}, "fs", 2},
    {{"KvScript", "-f/s", "x"}, "fs", 2},
#else
    // Absolute paths stay arguments.
    {{"KvScript", "/f/s", "x"}, "", 1},
    {{"KvScript", "-f/s", "x"}, "", 2, "-f/s"},
#endif
  };
  for (const SwitchCase &c : cases)
  {
    std::vector<char *> argv;
    for (const std::string &a : c.args) argv.push_back(const_cast<char *>(a.c_str()));
    int index = 1;
    SwitchSet set = ParseSwitches(argv.data(), int(argv.size()), index);
    EXPECT_EQ(Letters(set), c.set) << c.args[1];
    EXPECT_EQ(index, c.end) << c.args[1];
    EXPECT_STREQ(set.unknown, c.unknown) << c.args[1];
  }
}

TEST(HostExitCode, RoundsHalvesToEven)
{
  const struct
  {
    float value;
    int code;
  } cases[] = {{2.5f, 2}, {3.5f, 4}, {-0.5f, 0}, {-1.5f, -2}, {-1.0f, -1}, {0.4999f, 0}, {4194303.0f, 4194303},
               {8388609.0f, 8388609}, {1e20f, 2147483647}, {-1e20f, -2147483647 - 1}};
  for (const auto &c : cases) EXPECT_EQ(ExitCodeOf(GameValue(c.value)), c.code) << c.value;
  EXPECT_EQ(ExitCodeOf(GameValue(true)), 1);
  EXPECT_EQ(ExitCodeOf(GameValue(false)), 0);
  EXPECT_EQ(ExitCodeOf(GameValue("7")), 0);
  EXPECT_EQ(ExitCodeOf(GameValue()), 0);
}

TEST(HostWildcard, MatchesAsWindows)
{
  const struct
  {
    const char *name, *pattern;
    bool match;
  } cases[] = {
    {"a.txt", "*.txt", true},   {"A.TXT", "*.txt", true},   {"a.txt.bak", "*.txt", false},
    {"abc", "*.*", true},       {".", "*.*", true},         {"abc", "a?c", true},
    {"ac", "a?c", false},       {"readme", "*.", true},     {"read.me", "*.", false},
    {"abc", "ab*.*", true},     {"x.q3m", "x.q3m", true},   {"data1.q3m", "data?.q3m", true},
    {"aXbXc", "a*b*c", true},   {"aXbX", "a*b*c", false},   {"", "*", true},
  };
  for (const auto &c : cases) EXPECT_EQ(Platform::MatchesWildcard(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

class RecordingWalk : public MassProcess
{
public:
  std::vector<std::string> seen;
  std::string stopAt;
  std::string skipFolder;

  bool ProcessFile(const char *path) override
  {
    seen.push_back(std::string("file ") + Short(path));
    return Short(path) != stopAt;
  }
  bool EnterFolder(const char *path) override
  {
    seen.push_back(std::string("enter ") + Short(path));
    return Short(path) != skipFolder;
  }
  void LeaveFolder(const char *path) override { seen.push_back(std::string("leave ") + Short(path)); }

  std::string root;
  std::string Short(const char *path) const
  {
    std::string p = path;
    return p.compare(0, root.size(), root) == 0 ? p.substr(root.size()) : p;
  }
};

TEST(HostFolderWalk, OwnFilesFirstThenSubfoldersDepthFirst)
{
  TempFolder temp;
  std::filesystem::create_directories(temp.Native("s1\\deep"));
  std::filesystem::create_directories(temp.Native("s2"));
  for (const char *f : {"b.txt", "a.txt", "x.dat", "s1\\c.txt", "s1\\deep\\d.txt", "s2\\e.txt", "s2\\f.dat"})
    temp.Write(f, "");
  RecordingWalk walk;
  walk.root = temp.Root() + "\\";
  EXPECT_TRUE(walk.ProcessFolder(temp.Root().c_str(), "*.txt", true));
  std::vector<std::string> expected = {"file a.txt",       "file b.txt",          "enter s1",   "file s1\\c.txt",
                                       "enter s1\\deep",   "file s1\\deep\\d.txt", "leave s1\\deep", "leave s1",
                                       "enter s2",         "file s2\\e.txt",      "leave s2"};
#ifdef _WIN32
  // The file system's own order; only the sets are fixed.
  std::sort(expected.begin(), expected.end());
  std::sort(walk.seen.begin(), walk.seen.end());
#endif
  EXPECT_EQ(walk.seen, expected);

  RecordingWalk flat;
  flat.root = temp.Root() + "\\";
  EXPECT_TRUE(flat.ProcessFolder((temp.Root() + "\\").c_str(), "*.dat", false));
  EXPECT_EQ(flat.seen, std::vector<std::string>{"file x.dat"});

  RecordingWalk stopped;
  stopped.root = temp.Root() + "\\";
  stopped.stopAt = "s1\\c.txt";
  EXPECT_FALSE(stopped.ProcessFolder(temp.Root().c_str(), "c.txt", true));
  // The folder that stopped is still left.
  EXPECT_EQ(stopped.seen, (std::vector<std::string>{"enter s1", "file s1\\c.txt", "leave s1"}));

  RecordingWalk skipping;
  skipping.root = temp.Root() + "\\";
  skipping.skipFolder = "s1";
  EXPECT_TRUE(skipping.ProcessFolder(temp.Root().c_str(), "d.txt", true));
  std::vector<std::string> skipped = {"enter s1", "enter s2", "leave s2"};
#ifdef _WIN32
  std::sort(skipping.seen.begin(), skipping.seen.end());
#endif
  EXPECT_EQ(skipping.seen, skipped);
}

#if !defined(_WIN32)
// A link to the folder above and one to the root are not walked into; a link to a file
// is a file like any other. (The script case wildcard-recursive-links runs the same tree
// under wine, where the system shows the links as plain folders.)
TEST(HostFolderWalk, LinksToFoldersAreNotWalkedInto)
{
  TempFolder temp;
  std::filesystem::create_directories(temp.Native("sub"));
  temp.Write("a.txt", "");
  temp.Write("sub\\b.txt", "");
  std::filesystem::create_directory_symlink("..", temp.Native("sub\\up"));
  std::filesystem::create_directory_symlink("/", temp.Native("sub\\top"));
  std::filesystem::create_symlink("../a.txt", temp.Native("sub\\c.txt"));
  RecordingWalk walk;
  walk.root = temp.Root() + "\\";
  EXPECT_TRUE(walk.ProcessFolder(temp.Root().c_str(), "*.txt", true));
  EXPECT_EQ(walk.seen, (std::vector<std::string>{"file a.txt", "enter sub", "file sub\\b.txt", "file sub\\c.txt",
                                                  "leave sub"}));
}
#endif

TEST(HostFolderWalk, MissingFolderFindsNothing)
{
  RecordingWalk walk;
  EXPECT_TRUE(walk.ProcessFolder("no-such-folder-here", "*.*", true));
  EXPECT_TRUE(walk.seen.empty());
}

class TestScript : public KvScriptClass
{
public:
  void SetError(int code, const char *file, int line)
  {
    _error = code;
    _fileName = file;
    _line = line;
  }
};

TEST(HostScript, IncludeFolderList)
{
  const struct
  {
    const char *list;
    std::vector<std::string> folders;
  } cases[] = {
    {";;a;;b;", {"a", "b"}},
    {"u:\\tools\\korvane2\\dist", {"u:\\tools\\korvane2\\dist"}},
    {" a ;b", {" a ", "b"}},
    {"", {}},
  };
  for (const auto &c : cases)
  {
    TestScript script;
    script.SetIncludeFolders(c.list);
    const AutoArray<RString> &folders = script.GetIncludeFolders();
    ASSERT_EQ(folders.Size(), int(c.folders.size()) + 2) << c.list;
    for (int i = 0; i < int(c.folders.size()); i++) EXPECT_STREQ(folders[i], c.folders[i].c_str());
    // Then the program's folder and the current folder, neither with a closing "\".
    std::string program = folders[folders.Size() - 2].Data();
    EXPECT_FALSE(program.empty());
    EXPECT_NE(program.back(), '\\');
    char current[1040];
    Platform::FullPathName(".", current, sizeof(current));
    EXPECT_STREQ(folders[folders.Size() - 1], current);
  }
}

TEST(HostScript, PreprocessErrorTexts)
{
  const struct
  {
    int code;
    const char *text;
  } cases[] = {
    {0, "Preprocess error: 0 OK at f.zqkvs line 3"},
    {1, "Preprocess error: 1 #include file not found at f.zqkvs line 3"},
    {8, "Preprocess error: 8 Unexcepted end of script (didn't you forget parenthesis?) at f.zqkvs line 3"},
    {12, "Preprocess error: 12 #EndIf excepted at f.zqkvs line 3"},
    {20, "Preprocess error: 13 Unexcepted error (20) at f.zqkvs line 3"},
    {-4, "Preprocess error: 13 Unexcepted error (-4) at f.zqkvs line 3"},
  };
  for (const auto &c : cases)
  {
    TestScript script;
    script.SetError(c.code, "f.zqkvs", 3);
    EXPECT_STREQ(script.GetPreprocessError(), c.text);
  }
  TestScript none;
  none.SetError(1, "", 0);
  EXPECT_STREQ(none.GetPreprocessError(), "Preprocess error: 1 #include file not found at  line 0");
}

TEST(HostScript, SecondLoadReplacesTheFirst)
{
  TempFolder temp;
  temp.Write("long.zqkvs", "first + script + that + is + long");
  temp.Write("short.zqkvs", "2");
  MessageCapture messages;
  TestScript script;
  script.SetIncludeFolders("");
  ASSERT_TRUE(script.LoadScript(temp.Path("long.zqkvs").c_str()));
  ASSERT_TRUE(script.LoadScript(temp.Path("short.zqkvs").c_str()));
  EXPECT_STREQ(script.GetText(), "2");
  script.LoadScriptText("#include \"x\"", 12);
  EXPECT_STREQ(script.GetText(), "#include \"x\"");
  // A completed load leaves the current path as it was built.
  EXPECT_STREQ(script.GetCurrentPath(), Pathname().GetFullPath());
  EXPECT_TRUE(messages.lines.empty());
}

} // namespace

namespace
{

TEST(HostDebugger, MemoryCallbacksByKind)
{
  for (int kind : {0, 1, 2})
  {
    void *block = DebuggerAlloc(24, kind);
    ASSERT_NE(block, nullptr) << kind;
    memset(block, 0x5A, 24);
    DebuggerFree(block, kind);
  }
  EXPECT_EQ(DebuggerAlloc(24, 3), nullptr);
  EXPECT_EQ(DebuggerAlloc(24, -1), nullptr);
  // Unknown kinds free nothing.
  int onStack = 0;
  DebuggerFree(&onStack, 3);
}

TEST(HostDebugger, MissingLibraryBindsNothingSilently)
{
  MessageCapture messages;
  DebuggerLibrary library;
  EXPECT_FALSE(library.Load("NoSuchDebuggerLibrary.dll"));
  EXPECT_FALSE(library.IsLoaded());
  DebuggerInstance instance(library);
  EXPECT_EQ(instance.GetDebugger(), nullptr);
  EXPECT_EQ(DebuggerState(nullptr), 0);
  EXPECT_TRUE(messages.lines.empty());
}

} // namespace

namespace
{

// --- Memory that runs out while a script loads or runs -----------------------------------

// Ends the program as an allocation of the number's bytes that finds no memory does.
GameValue Exhaust(GameState *, const GameValue &bytes)
{
  FatalOutOfMemory(size_t(bytes.GetScalar()));
}

// A script whose include "huge.h" cannot be had: opening it runs out of memory. One that
// includes "late.h" (which reads inc.h) runs out once its last line is read, where the
// load keeps the whole text.
class ExhaustingScript : public KvScriptClass
{
  int _depth = 0;
  bool _late = false;

public:
  QIStream *OpenInclude(const char *name) override
  {
    if (strcmp(name, "huge.h") == 0) FatalOutOfMemory(4096);
    bool late = strcmp(name, "late.h") == 0;
    _late |= late;
    QIStream *stream = KvScriptClass::OpenInclude(late ? "inc.h" : name);
    _depth += stream != nullptr;
    return stream;
  }
  void CloseInclude(QIStream *stream) override
  {
    _depth -= stream != nullptr;
    KvScriptClass::CloseInclude(stream);
    if (_late && _depth == 0) FatalOutOfMemory(12288);
  }
};

// In folder, loads t.zqkvs and runs it as KvScript does, with its report of memory running
// out and the command zz_exhaust; ends the program with 0 when nothing ran out.
void LoadAndRun(const std::filesystem::path &folder)
{
  std::filesystem::current_path(folder);
  InstallOutOfMemoryReport();
  HostGameState state;
  state.RegisterUnary(UnaryFunctionRecord(GameScalar, "zz_exhaust", Exhaust, GameScalar, "bytes", "", "", "", "", "",
                                          "Test"));
  ExhaustingScript script;
  script.SetIncludeFolders("");
  {
    OutOfMemoryPlace loading(script, "t.zqkvs");
    if (!script.LoadScript("t.zqkvs")) _Exit(1);
  }
  OutOfMemoryPlace running(state);
  script.Run(state);
  _Exit(0);
}

// The report names the place that the load or the run had reached, in the form of the
// error reports, and the program ends with the status of a failed run.
TEST(HostOutOfMemoryDeathTest, ReportedWhereTheLoadOrTheRunHadGot)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct
  {
    const char *name;
    const char *script;
    const char *include; ///< inc.h
    const char *report;
  } cases[] = {
    {"statement", "_a = 1;\n_b = 2 + zz_exhaust 4096;\n", "", "t.zqkvs:2:25: error: Out of memory \\(4096 bytes\\)"},
    {"block", "_a = 1;\nif (true) then {\n  _b = zz_exhaust 64\n};\n", "",
     "t.zqkvs:3:21: error: Out of memory \\(64 bytes\\)"},
    {"made from a string", "_a = 1;\n  call \"_c = 0;\n zz_exhaust 64\";\n", "",
     "t.zqkvs:2:3: error: in code made from a string, line 2, column 15: Out of memory \\(64 bytes\\)"},
    {"include", "// one\n_x = 1;\n#include \"huge.h\"\n_x\n", "", "t.zqkvs:3: error: Out of memory \\(4096 bytes\\)"},
    {"nested include", "#include \"inc.h\"\n", "_y = 2;\n\n#include \"huge.h\"\n",
     "inc.h:3: error: Out of memory \\(4096 bytes\\)"},
    {"after the last line", "_a = 1;\n#include \"late.h\"\n_a\n", "_b = 2;\n",
     "t.zqkvs: error: in the load of the script, after its last line: Out of memory \\(12288 bytes\\)"},
  };
  for (const auto &c : cases)
  {
    TempFolder temp;
    temp.Write("t.zqkvs", c.script);
    temp.Write("inc.h", c.include);
    EXPECT_EXIT(LoadAndRun(temp.Native("")), testing::ExitedWithCode(ScriptFailedExit), c.report) << c.name;
  }
}

// Outside a load and a run the plain report stands, and the program ends with 3.
TEST(HostOutOfMemoryDeathTest, PlainOutsideALoadOrARun)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
    {
      InstallOutOfMemoryReport();
      FatalOutOfMemory(100);
    },
    testing::ExitedWithCode(3), "^Out of memory \\(100 bytes\\)");
}

#if !defined(__SANITIZE_ADDRESS__)
// A new expression that finds no memory is reported as well, without its size, instead
// of throwing what nothing catches (the address sanitizer ends the program itself there).
TEST(HostOutOfMemoryDeathTest, FailedNewIsReported)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempFolder temp;
  EXPECT_EXIT(
    {
      std::filesystem::current_path(temp.Native(""));
      InstallOutOfMemoryReport();
      KvScriptClass script;
      OutOfMemoryPlace loading(script, "t.zqkvs");
      std::vector<char> huge;
      huge.reserve(std::min<size_t>(huge.max_size(), SIZE_MAX / 2));
    },
    testing::ExitedWithCode(ScriptFailedExit), "t.zqkvs:1: error: Out of memory\n");
}
#endif

} // namespace
