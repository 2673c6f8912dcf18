// The installer's language and table of texts in whole runs of setup_demo.exe, whose
// resource holds English and German texts. The German cases run in a ctest entry of
// their own with LC_ALL=de_DE.UTF-8: wine takes the user's language from there.

#include "setuprun/SetupRun.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

/// A run that ends at loading: the script names the product and installs nothing.
/// Returns the caption and text of the box it shows.
std::pair<std::string, std::string> FailedRun(const TempFolder &folder)
{
  SetupRun::Write(folder.Path("setup.dat"), "A:Demo\r\n");
  WindowDriver run(SetupRun::CommandLine(VEXA_SETUP_DEMO_EXE, ""), folder.Root());
  if (!run.Started()) return {};
  HWND box = run.WaitForOtherWindow({});
  if (!box) return {};
  std::pair<std::string, std::string> seen(run.TextUtf8(box, 0), run.MessageText(box));
  run.Press(box, IDOK);
  EXPECT_TRUE(run.WaitExit());
  return seen;
}

bool TemporaryTableLeft()
{
  return std::filesystem::exists(std::filesystem::temp_directory_path() / "__localizeSetup.csv");
}

TEST(SetupRunLanguage, ResourceTextsThroughATemporaryFileThatGoes)
{
  TempFolder folder;
  EXPECT_EQ(FailedRun(folder), std::make_pair(std::string("Install Demo"), std::string("The installation failed.")));
  EXPECT_FALSE(TemporaryTableLeft());
}

TEST(SetupRunLanguage, TheCurrentFoldersTableBeatsTheResource)
{
  TempFolder folder;
  SetupRun::Write(folder.Path("setup.csv"), "LANGUAGE,English,German\r\n"
                                            "SETUP_STR_APP_NAME,Setup of %0,Einrichtung von %0\r\n"
                                            "SETUP_STR_RESULT_ERROR,From the folder's table.,Aus dem Ordner.\r\n");
  EXPECT_EQ(FailedRun(folder), std::make_pair(std::string("Setup of Demo"), std::string("From the folder's table.")));
}

TEST(SetupRunGerman, TheGermanColumnOfTheResource)
{
  TempFolder folder;
  EXPECT_EQ(FailedRun(folder),
            std::make_pair(std::string("Demo installieren"),
                           std::string("Die Installation ist fehlgeschlagen. Bitte pr\xC3\xBC"
                                       "fen Sie den Datentr\xC3\xA4ger.")));
  EXPECT_FALSE(TemporaryTableLeft());
}

} // namespace
