// The file preprocessor: include names resolved against the including file, "#line"
// directives, the stack of open files in failure reports, and the program-wide object.

#include "El/PreprocC/FilePreprocessor.hpp"
#include "El/QStream/QOStream.hpp"
#include "common/MessageCapture.hpp"
#include "common/TempFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

// Runs the preprocessor over small files in a temporary folder that is also the working folder,
// since names without a full path are resolved from there. A test writes its files, calls Run and
// compares the whole output text, then the captured messages where failures matter. Run goes
// through the program-wide object, while one test also asks a FilePreprocessor directly how it
// resolves names. The working folder belongs to the process, so it is put back after each test.
class FilePreprocessorTest : public ::testing::Test
{
protected:
  MessageCapture messages;
  TempFolder dir;
  // Taken when the fixture is constructed, before SetUp changes the working folder.
  std::filesystem::path previous = std::filesystem::current_path();

  void SetUp() override { std::filesystem::current_path(dir.Native("")); }
  // Runs before the members are destroyed, so the temporary folder is no longer the working folder
  // when dir goes; Windows does not remove a folder that is in use this way.
  void TearDown() override { std::filesystem::current_path(previous); }

  void Write(const std::string &relative, const std::string &text)
  {
    std::filesystem::create_directories(dir.Native(relative).parent_path());
    dir.Write(relative, text);
  }

  /// Runs the program's preprocessor object over a file; the output text.
  std::string Run(const char *root, bool lineDirectives, bool expectOk = true)
  {
    PreprocessorOptions options;
    options.lineDirectives = lineDirectives;
    QOStrStream out;
    // An expectation and not an assertion, so the output is still returned and the caller can
    // compare it after a wrong result.
    EXPECT_EQ(GPreprocessorFunctions->ReadFile(out, root, &options), expectOk);
    return std::string(out.Str(), size_t(out.GetLength()));
  }
};

TEST_F(FilePreprocessorTest, IsTheProgramsObjectFromTheStart)
{
  // The cast gives null for a null pointer as well as for another type, so one check covers both.
  EXPECT_NE(dynamic_cast<CPreprocessorFunctions *>(GPreprocessorFunctions), nullptr);
}

TEST_F(FilePreprocessorTest, IncludeNamesResolveAgainstTheIncluder)
{
  // A leading backslash means the working folder, and a plain name means the folder of the
  // including file. Each include leaves an empty line in the output: the included text ends with
  // its own newline, then comes the newline of the directive.
  Write("data/main.h", "main\n#include \"\\sub\\a.h\"\n#include \"sub/b.h\"\nend\n");
  Write("sub/a.h", "a from the working folder\n");
  Write("data/sub/b.h", "b beside main\n");
  EXPECT_EQ(Run("data\\main.h", false), "main\na from the working folder\n\nb beside main\n\nend\n");
  EXPECT_EQ(messages.Joined(), "");

  // No file is open in this object, so names resolve as those of a top file: a single leading
  // slash is dropped, a double one stays as a network path.
  FilePreprocessor pp(false);
  struct Case
  {
    const char *name;
    const char *path;
  } const rootCases[] = {
    {"\\\\server\\share\\x.h", "\\\\server\\share\\x.h"},
    {"\\sub\\a.h", "sub\\a.h"},
    {"/sub/a.h", "sub/a.h"},
    {"data\\main.h", "data\\main.h"},
  };
  for (const Case &c : rootCases) EXPECT_EQ(std::string(pp.ResolveName(c.name)), c.path) << c.name;
  // An empty name breaks the precondition: it is reported as a failed assertion, yet the call
  // returns an empty path.
  EXPECT_EQ(std::string(pp.ResolveName("")), "");
  EXPECT_NE(messages.Joined().find("Assertion failed 'filename.GetLength() > 0'"), std::string::npos);
}

TEST_F(FilePreprocessorTest, TheTopFileByAnAbsolutePath)
{
  // Read from another working folder: the path is not taken below it.
  Write("data/main.h", "main\n#include \"sub/b.h\"\n");
  Write("data/sub/b.h", "b beside main\n");
  // Leaves the temporary folder, so the files can be found only through the absolute path.
  std::filesystem::current_path(previous);
  for (const std::string &path : {dir.SlashPath("data/main.h"), dir.Path("data\\main.h")})
    EXPECT_EQ(Run(path.c_str(), false), "main\nb beside main\n\n") << path;
  EXPECT_EQ(messages.Joined(), "");
}

TEST_F(FilePreprocessorTest, IncludeFoldersOfAnIncluderWithSlashes)
{
  Write("data/main.h", "#include \"sub/b.h\"\n");
  // The file c.h exists only beside b.h, so it is found only if the folder of the innermost
  // includer is used. The three newlines in the result come from c.h, b.h and main.h in turn.
  Write("data/sub/b.h", "#include \"c.h\"\n");
  Write("data/sub/c.h", "c\n");
  EXPECT_EQ(Run("data/main.h", false), "c\n\n\n");
}

TEST_F(FilePreprocessorTest, LineDirectives)
{
  Write("data/main.h", "one\ntwo\n#include \"inc.h\"\nthree\n");
  Write("data/inc.h", "inside\n");
  EXPECT_EQ(Run("data\\main.h", true), "#line 1 \"data\\main.h\"\n"
                                       "one\ntwo\n"
                                       "#line 1 \"data\\inc.h\"\n"
                                       "inside\n"
                                       "#line 3 \"data\\main.h\"\n"
                                       "\nthree\n");
}

TEST_F(FilePreprocessorTest, FailureReports)
{
  Run("missing.h", false, false);
  EXPECT_EQ(messages.Joined(), "Include file missing.h not found.\n"
                               "Cannot include file missing.h\n"
                               "Preprocessor failed on file missing.h - error 1.\n");

  // Drops the first report, so that the next comparison sees the second one alone.
  messages.lines.clear();
  Write("main.h", "one\n#include \"inc.h\"\n");
  Write("inc.h", "a\nb\n#else\n");
  Run("main.h", false, false);
  EXPECT_EQ(messages.Joined(), "Preprocessor failed on file main.h - error 6 (source inc.h, line 3).\n");
}

} // namespace
