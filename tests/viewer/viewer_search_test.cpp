// The texts the viewer client tries when it looks for a viewer, its lock file and the
// folder it starts one in.

#include "materialhost/viewer/ViewerSearch.hpp"

#include <gtest/gtest.h>

using namespace KorvaneLib;
using Texts = std::vector<std::string>;

TEST(ViewerSearch, PathCandidates)
{
  EXPECT_EQ(ViewerPathCandidates("C:\\Tools\\Viewer.exe -window"),
            (Texts{"C:\\Tools\\Viewer", "C:\\Tools\\Viewer.exe", "C:\\Tools\\Viewer.exe -window"}));
  // Full stops of folders are not cut at; a path without "\" is walked from its start.
  EXPECT_EQ(ViewerPathCandidates("C:\\v1.2\\Krumpel"), (Texts{"C:\\v1.2\\Krumpel"}));
  EXPECT_EQ(ViewerPathCandidates("krumpel.exe"), (Texts{"krumpel", "krumpel.exe"}));
  EXPECT_EQ(ViewerPathCandidates(""), Texts{});
  EXPECT_TRUE(ModulePathMatches("c:\\tools\\viewerx.EXE", "C:\\Tools\\Viewer"));
  EXPECT_FALSE(ModulePathMatches("C:\\Tools\\View", "C:\\Tools\\Viewer"));
  EXPECT_FALSE(ModulePathMatches("D:\\Tools\\Viewer.exe", "C:\\Tools\\Viewer"));
}

TEST(ViewerSearch, LockFiles)
{
  EXPECT_EQ(LockFileCandidates("C:\\Tools\\Viewer.exe"),
            (Texts{"C:\\Tools\\Viewer.exe.locked", "C:\\Tools\\Viewer.locked"}));
  EXPECT_EQ(LockFileCandidates("C:\\My Tools\\V.exe"),
            (Texts{"C:\\My Tools\\V.exe.locked", "C:\\My Tools\\V.locked", "C:\\My.locked"}));
  // The first character is never a cut.
  EXPECT_EQ(LockFileCandidates(".x"), (Texts{".x.locked"}));
  // Nothing longer than 259 characters is formed.
  std::string longPath = "C:\\" + std::string(248, 'a') + ".exe";
  EXPECT_EQ(LockFileCandidates(longPath), (Texts{"C:\\" + std::string(248, 'a') + ".locked"}));
  EXPECT_EQ(LockFileCandidates("C:\\" + std::string(260, 'a')), Texts{});
}

TEST(ViewerSearch, StartFolder)
{
  struct Case
  {
    const char *folder, *commandLine, *expected;
  } cases[] = {
    {"D:\\work", "\"C:\\Program Files\\Krumpel.exe\" -x", "D:\\work"},
    {"", "\"C:\\Program Files\\Krumpel.exe\" -x", "C:\\Program Files\\"},
    {"", "C:\\Tools\\Krumpel.exe -window", "C:\\Tools\\"},
    {"", "Krumpel.exe -window", ""},
    // An unclosed quote: the program runs to the first blank.
    {"", "\"C:\\A B\\K.exe", "\"C:\\"},
    {"", "", ""},
  };
  for (const Case &c : cases) EXPECT_EQ(ViewerStartFolder(c.folder, c.commandLine), c.expected) << c.commandLine;
}
