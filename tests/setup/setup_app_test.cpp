// The installer's start: its command line, the language and where its texts come from.

#include "El/Stringtable/Stringtable.hpp"
#include "FakeServices.hpp"
#include "common/TempFolder.hpp"
#include "setup/Localize.hpp"
#include "setup/SetupStart.hpp"
#include "setup/SetupObject.hpp"
#include "support/base/Fatal.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>

namespace
{

// Checks the installer's start in three parts: arguments read into a CSetupObject, the exit when
// memory runs out, and the choice of language. The language tests use a fixture whose fake
// services supply the language id, the resources and a temporary folder; ChooseLanguage loads a
// table from there or from the current folder, and LocalizeText then answers from it. The language
// and the string tables are global, so the fixture clears them after each test.
TEST(SetupApp, CommandLine)
{
  struct Case
  {
    // A single argument is either the debug switch, in upper or lower case, or the path of the
    // data module. With two arguments neither is taken, even when the first is -DEBUG.
    std::vector<WString> arguments;
    bool debug;
    const char *module;
  } cases[] = {
      {{}, false, ""},
      {{u"-debug"}, true, ""},
      {{u"-DEBUG"}, true, ""},
      {{u"-DEBUG", u"more"}, false, ""},
      {{u"D:\\data.dll"}, false, "D:\\data.dll"},
      {{u"a", u"b"}, false, ""},
  };
  for (const Case &c : cases)
  {
    CSetupObject setup;
    ReadSetupCommandLine(c.arguments, setup);
    EXPECT_EQ(setup._debug, c.debug) << c.arguments.size();
    EXPECT_EQ(WideToUtf8(setup._dataModulePath), c.module) << c.arguments.size();
  }
}

// Memory that runs out ends the installer with its own exit code, whether a new
// expression (through the new handler) or the library's checked allocation finds none.
TEST(SetupAppDeathTest, MemoryThatRunsOutEndsWithItsExitCode)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child process calls the installed handler itself, so no real shortage is needed, and the
  // exit ends the child only.
  EXPECT_EXIT(
    {
      EndSetupWhenMemoryRunsOut();
      std::get_new_handler()();
    },
    testing::ExitedWithCode(SetupExitCode::OutOfMemory), "^Out of memory\n$");
  EXPECT_EXIT(
    {
      EndSetupWhenMemoryRunsOut();
      FatalOutOfMemory(4096);
    },
    testing::ExitedWithCode(SetupExitCode::OutOfMemory), "^Out of memory \\(4096 bytes\\)\n$");
}

// 0x0407 and 0x0807 share their low ten bits, the primary language, so both give German. An id
// without a name here, such as 0x0816, falls back to English.
TEST(SetupApp, LanguageNames)
{
  struct Case
  {
    uint16_t id;
    const char *name;
  } cases[] = {
      {0x0407, "German"}, {0x0807, "German"}, {0x0405, "Czech"},   {0x0C0A, "Spanish"}, {0x040C, "French"},
      {0x0410, "Italian"}, {0x0415, "Polish"}, {0x0419, "Russian"}, {0x0816, "English"}, {0x0409, "English"},
      {0x0000, "English"},
  };
  for (const Case &c : cases) EXPECT_STREQ(LanguageNameFor(c.id), c.name) << std::hex << c.id;
}

class ChooseLanguageTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A temporary folder below the current one: this build's preprocessor does not
    // open absolute paths.
    services.temp = u"tmp\\";
    services.language = 0x0407;
    previous = std::filesystem::current_path();
    std::filesystem::create_directories(dir.Native("cwd"));
    std::filesystem::current_path(dir.Native("cwd"));
    std::filesystem::create_directories(dir.Native("cwd\\tmp"));
  }
  // Windows does not remove a folder that is a process's current one, so the process leaves it
  // before dir is destroyed.
  void TearDown() override
  {
    std::filesystem::current_path(previous);
    ClearStringtables();
    GLanguage = RString();
  }
  TempFolder dir;
  FakeInstallerServices services;
  std::filesystem::path previous;
};

TEST_F(ChooseLanguageTest, ResourceThroughATemporaryFile)
{
  services.ownResources[u"SETUP.CSV"] = "LANGUAGE,English,German\nSETUP_STR_APP_NAME,Setup,Installation\n";
  CSetupObject setup;
  ChooseLanguage(setup);
  EXPECT_STREQ(GLanguage.Data(), "German");
  EXPECT_EQ(WideToUtf8(LocalizeText(u"SETUP_STR_APP_NAME")), "Installation");
  EXPECT_FALSE(dir.Exists("cwd\\tmp\\__localizeSetup.csv"));
  EXPECT_TRUE(dir.Exists("cwd\\tmp"));
}

// Both tables define the same name with different texts: "Lokal" shows that the file won and that
// the German column was read.
TEST_F(ChooseLanguageTest, FileInTheCurrentFolderBeatsTheResource)
{
  services.ownResources[u"SETUP.CSV"] = "LANGUAGE,English,German\nSETUP_STR_APP_NAME,Setup,Installation\n";
  dir.Write("cwd\\setup.csv", "LANGUAGE,English,German\nSETUP_STR_APP_NAME,Local,Lokal\n");
  CSetupObject setup;
  ChooseLanguage(setup);
  EXPECT_EQ(WideToUtf8(LocalizeText(u"SETUP_STR_APP_NAME")), "Lokal");
}

TEST_F(ChooseLanguageTest, NoTableLeavesTheFallback)
{
  CSetupObject setup;
  ChooseLanguage(setup);
  EXPECT_EQ(WideToUtf8(LocalizeText(u"SETUP_STR_APP_NAME")), "Setup"); // the built-in text
}

} // namespace
