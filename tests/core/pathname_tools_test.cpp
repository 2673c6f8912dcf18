// Checks, folder texts, relative and server paths, moving between folders, removal of
// trees and the search along a folder list.

#include "support/files/Pathname.hpp"

#include "common/MessageCapture.hpp"
#include "common/TempFolder.hpp"
#include "support/platform/Files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

/// A path built from its parts, without the system's full-path resolution.
Pathname Parts(const char *directory, const char *filename = "")
{
  Pathname p(nullptr);
  p.SetDirectory(directory);
  p.SetFilename(filename);
  return p;
}

// A null path is not valid, and neither is one whose file name holds a character such as ?, | or a
// quotation mark. The network row shows that the leading double backslash is accepted.
TEST(PathnameTools, ValidityAndParts)
{
  EXPECT_FALSE(Pathname(nullptr).IsValidPath());
  struct Case
  {
    const char *directory, *filename;
    bool valid;
  } cases[] = {
      {"C:\\data\\", "what?.txt", false}, {"C:\\data\\", "a|b", false}, {"C:\\data\\", "q\"", false},
      {"C:\\data\\", "ok.txt", true},     {"\\\\srv\\share\\", "x", true},
  };
  for (const Case &c : cases) EXPECT_EQ(Parts(c.directory, c.filename).IsValidPath(), c.valid) << c.filename;

  Pathname p = Parts("C:\\data\\sub\\", "f.txt");
  EXPECT_EQ(p.GetDriveLetter(), 'C');
  EXPECT_STREQ(p.GetDirectoryWithoutDrive(), "data\\sub\\");
  EXPECT_STREQ(p.GetFileNamePart(), "f.txt");
  EXPECT_EQ(Pathname(nullptr).GetDriveLetter(), 0);
  // Unlike GetFilename, which gives empty text for a null path, this getter returns a null
  // pointer, so callers have to check it.
  EXPECT_EQ(Pathname(nullptr).GetFileNamePart(), nullptr);
  char component[16];
  p.GetComponents(1, component, sizeof(component), 0);
  EXPECT_STREQ(component, "data");

  // "C:\data\sub\" is 12 characters: the text without the slash and its terminator fit
  // in 12 bytes, not in 11.
  char text[12];
  EXPECT_FALSE(p.CopyDirectoryNoSlash(text, 11));
  EXPECT_TRUE(p.CopyDirectoryNoSlash(text, 12));
  EXPECT_STREQ(text, "C:\\data\\sub");
  // An empty directory still needs one byte for the terminator: size 1 succeeds and size 0 is
  // refused.
  char one[1] = {'x'};
  EXPECT_TRUE(Parts("", "f").CopyDirectoryNoSlash(one, 1));
  EXPECT_EQ(one[0], 0);
  EXPECT_FALSE(Parts("", "f").CopyDirectoryNoSlash(one, 0));
}

// The two getters differ only at a root. The folder text keeps the backslash of "C:\", "\" and
// "\\srv\", because "C:" alone means the current folder on that drive; the other getter strips it
// regardless.
TEST(PathnameTools, FolderTexts)
{
  struct Case
  {
    const char *directory, *folder, *noSlash;
  } cases[] = {
      {"C:\\", "C:\\", "C:"},
      {"C:\\data\\", "C:\\data", "C:\\data"},
      {"\\", "\\", ""},
      {"\\\\srv\\", "\\\\srv\\", "\\\\srv"},
      {"\\\\srv\\share\\", "\\\\srv\\share", "\\\\srv\\share"},
  };
  for (const Case &c : cases)
  {
    Pathname p = Parts(c.directory, "f.txt");
    EXPECT_STREQ(p.GetFolderText(), c.folder) << c.directory;
    EXPECT_STREQ(p.GetDirectoryNoSlash(), c.noSlash) << c.directory;
    // Asking for either text must leave the path itself as it was.
    EXPECT_STREQ(p.GetFullPath(), (std::string(c.directory) + "f.txt").c_str());
  }
  // The reserve grows when a long directory needs more than the buffer has left; the
  // parts stay intact.
  std::string longFolder = "C:\\" + std::string(300, 'x') + "\\";
  Pathname p = Parts("C:\\", "f.txt");
  p.SetDirectory(longFolder.c_str());
  EXPECT_EQ(std::string(p.GetDirectoryNoSlash()), longFolder.substr(0, longFolder.size() - 1));
  EXPECT_STREQ(p.GetFilename(), "f.txt");
  char *room = p.ReserveText(5000);
  ASSERT_NE(room, nullptr);
  // Writes to the last of the 5000 reserved bytes; the path compared below must not be touched by
  // it.
  room[4999] = 'z';
  EXPECT_EQ(std::string(p.GetFullPath()), longFolder + "f.txt");
  EXPECT_EQ(Pathname(nullptr).ReserveText(1), nullptr);
  EXPECT_STREQ(Pathname(nullptr).GetFolderText(), "");
}

TEST(PathnameTools, RelativeServerAndMovedPaths)
{
  struct Relative
  {
    const char *directory, *base, *result; // null result: refused, path unchanged
  } relatives[] = {
      {"C:\\a\\b\\c\\", "C:\\a\\x\\y\\", "..\\..\\b\\c\\"},
      {"c:\\A\\b\\", "C:\\a\\", "b\\"},
      {"C:\\a\\", "C:\\a\\", ""},
      {"C:\\a\\", "D:\\a\\", nullptr},
      {"C:\\a\\", "\\a\\", nullptr},
      {"\\\\srv\\share\\a\\", "\\\\SRV\\share\\b\\", "..\\a\\"},
      {"\\\\srv\\share\\a\\", "\\\\srv\\other\\a\\", nullptr},
      {"\\\\srv\\share\\a\\", "\\a\\", nullptr},
  };
  for (const Relative &c : relatives)
  {
    Pathname p = Parts(c.directory, "f.txt"), base = Parts(c.base, "g.txt");
    EXPECT_EQ(p.FullToRelative(base), c.result != nullptr) << c.directory << " against " << c.base;
    // On refusal the directory must still be the one the path started with.
    EXPECT_STREQ(p.GetDirectory(), c.result ? c.result : c.directory) << c.directory << " against " << c.base;
  }

  struct Server
  {
    const char *directory, *result;
  } servers[] = {
      {"C:\\data\\", "\\\\srv\\data\\"},
      {"\\\\old\\data\\", "\\\\srv\\data\\"},
      {"data\\", "\\\\srv\\data\\"},
  };
  for (const Server &c : servers)
  {
    Pathname p = Parts(c.directory, "f.txt");
    // The server name takes the place of a drive or of an earlier server, and is put in front when
    // there was neither, with a backslash added between.
    p.SetServer("srv");
    EXPECT_STREQ(p.GetDirectory(), c.result) << c.directory;
  }

  Pathname p = Parts("D:\\work\\sub\\", "f.txt");
  // Refused because the path does not lie below the folder it is to be moved from; a null folder
  // is refused as well.
  EXPECT_FALSE(p.MoveToFolder("C:\\other\\", "E:\\copy\\"));
  EXPECT_FALSE(p.MoveToFolder(nullptr, "E:\\copy\\"));
  EXPECT_STREQ(p.GetFullPath(), "D:\\work\\sub\\f.txt");
  // The old folder is matched without regard to case, and what follows it, "sub\f.txt", is kept
  // below the new one. Only the path text changes; no such file exists.
  EXPECT_TRUE(p.MoveToFolder("d:\\WORK\\", "E:\\copy\\"));
  EXPECT_STREQ(p.GetFullPath(), "E:\\copy\\sub\\f.txt");

  Pathname r = Parts("C:\\a\\b\\", "f.txt");
  EXPECT_TRUE(r.SetDirectoryRelative("..\\c"));
  EXPECT_STREQ(r.GetFullPath(), "C:\\a\\c\\f.txt");

  EXPECT_STREQ(SkipPrefixNoCase("C:\\Data\\x", "c:\\data\\"), "x");
  const char *text = "C:\\Data\\x";
  // Compares pointers, not texts: without a match the same pointer comes back, so a caller can
  // tell "no match" by comparing it with its input. A prefix longer than the text does not match
  // either.
  EXPECT_EQ(SkipPrefixNoCase(text, "C:\\Datum"), text);
  EXPECT_EQ(SkipPrefixNoCase(text, "C:\\Data\\x\\more"), text);
}

// The steps build on one another and must stay in this order: each starts with the tree the one
// before left. The file name of the path serves as the mask for deletion. The result is true only
// when everything asked for was removed.
TEST(PathnameTools, RemoveFolderOnATree)
{
  TempFolder dir;
  auto build = [&] {
    std::filesystem::create_directories(dir.Native("t/a/b/c"));
    dir.Write("t/keep.txt", "k");
    dir.Write("t/a/b/x.txt", "x");
    dir.Write("t/a/b/y.dat", "y");
    dir.Write("t/a/b/c/z.txt", "z");
  };
  build();
  // Flag 4 without a mask deletes nothing; b is not empty.
  Pathname b(dir.Path("t\\a\\b\\*.txt").c_str());
  EXPECT_FALSE(b.RemoveFolder(4));
  EXPECT_TRUE(dir.Exists("t/a/b/x.txt") && dir.Exists("t/a/b/c/z.txt"));

  // 4|2: *.txt goes in b and below, y.dat and the emptied c stay, so b stays too.
  EXPECT_FALSE(b.RemoveFolder(4 | 2));
  EXPECT_FALSE(dir.Exists("t/a/b/x.txt") || dir.Exists("t/a/b/c/z.txt"));
  EXPECT_TRUE(dir.Exists("t/a/b/y.dat") && dir.Exists("t/a/b/c"));

  // 4|2|1 on c: c, then b... stop at b (y.dat); false.
  Pathname c(dir.Path("t\\a\\b\\c\\*.txt").c_str());
  // c was emptied by the step before, so it can go now. Flag 1 then continues with the parents
  // until one is not empty, and that stop makes the result false although c was removed.
  EXPECT_FALSE(c.RemoveFolder(4 | 2 | 1));
  EXPECT_FALSE(dir.Exists("t/a/b/c"));
  EXPECT_TRUE(dir.Exists("t/a/b/y.dat"));

  // 4|2|1 with *.dat: y.dat goes, then b and a; t keeps keep.txt and stops the walk.
  Pathname all(dir.Path("t\\a\\b\\*.dat").c_str());
  // The result is false again even though b and a are gone, so false does not mean that nothing
  // was deleted.
  EXPECT_FALSE(all.RemoveFolder(4 | 2 | 1));
  EXPECT_FALSE(dir.Exists("t/a"));
  EXPECT_TRUE(dir.Exists("t/keep.txt"));

  // Without flag 1 only the folder itself.
  std::filesystem::create_directories(dir.Native("t/e/f"));
  Pathname e(dir.Path("t\\e\\f\\").c_str());
  EXPECT_TRUE(e.RemoveFolder(0));
  EXPECT_FALSE(dir.Exists("t/e/f"));
  EXPECT_TRUE(dir.Exists("t/e"));
}

TEST(PathnameTools, DeleteFilesInTreeRefusesRootsAndDeepTrees)
{
  // A root, an empty folder or a null one is refused outright, so a path that was never filled in
  // cannot lead to a whole drive being emptied.
  EXPECT_FALSE(DeleteFilesInTree("\\", "*.*"));
  EXPECT_FALSE(DeleteFilesInTree("", "*.*"));
  EXPECT_FALSE(DeleteFilesInTree(nullptr, "*.*"));

  TempFolder dir;
  std::string deep = "d";
  // Adds one level below the top folder for each step, so the last folder lies exactly at the
  // permitted depth.
  for (int level = 0; level < MaxFolderTreeDepth; level++) deep += "/d";
  std::filesystem::create_directories(dir.Native(deep));
  dir.Write(deep + "/f.txt", "f");
  dir.Write("d/g.txt", "g");
  MessageCapture messages;
  EXPECT_TRUE(DeleteFilesInTree(dir.Path("d").c_str(), "*.txt")); // the deepest at the bound
  EXPECT_FALSE(dir.Exists(deep + "/f.txt"));
  EXPECT_TRUE(messages.lines.empty());
  std::filesystem::create_directories(dir.Native(deep + "/d"));
  dir.Write(deep + "/d/f.txt", "f");
  // Written again because the first run deleted it; it shows below what a failing run does near
  // the top.
  dir.Write("d/g.txt", "g");
  // The limit does not undo or prevent the rest: g.txt at the top is still deleted, the file
  // beyond the limit stays, and one message tells of it.
  EXPECT_FALSE(DeleteFilesInTree(dir.Path("d").c_str(), "*.txt")); // one level past it
  ASSERT_EQ(messages.lines.size(), 1u);
  // The number is written out here, so changing MaxFolderTreeDepth means changing this text too.
  EXPECT_NE(messages.lines[0].text.find("Folder tree deeper than 64 levels"), std::string::npos);
  EXPECT_TRUE(dir.Exists(deep + "/d/f.txt"));
  EXPECT_FALSE(dir.Exists("d/g.txt"));
}

TEST(PathnameTools, AccessTempNamesAndSearch)
{
  TempFolder dir;
  dir.Write("ro.txt", "r");
  dir.Write("rw.txt", "w");
  // The mode is a sum: 0 asks only for existence, 4 for reading and 2 for writing. The read-only
  // file therefore passes 0 and 4 but fails 2 and 6.
  ASSERT_TRUE(Platform::SetFileReadOnly(dir.Path("ro.txt").c_str(), true));
  struct Case
  {
    const char *name;
    int mode;
    bool ok;
  } cases[] = {{"ro.txt", 0, true}, {"ro.txt", 4, true}, {"ro.txt", 2, false}, {"ro.txt", 6, false},
               {"rw.txt", 6, true}, {"none.txt", 0, false}, {"", 2, true}}; // "" is the folder itself
  for (const Case &c : cases) EXPECT_EQ(FileAccess(dir.Path(c.name).c_str(), c.mode), c.ok) << c.name << c.mode;
  EXPECT_TRUE(FileExists(dir.Path("rw.txt").c_str()));
  Pathname rw(dir.Path("rw.txt").c_str());
  EXPECT_TRUE(rw.Exists(2));
  PathStatus status;
  ASSERT_TRUE(rw.GetFileStatus(status));
  EXPECT_EQ(status.size, 1);
  EXPECT_FALSE(status.isFolder);
  Pathname missing(dir.Path("none.txt").c_str());
  EXPECT_FALSE(missing.GetFileStatus64(status));

  Pathname temp(dir.Path("x").c_str());
  // Only three characters of the prefix are used, so "vexa" becomes "vex", and the number follows
  // in hexadecimal. With a number given, the name is only built and no file is made.
  ASSERT_TRUE(temp.SetTempFileName("vexa", 0x1234));
  EXPECT_STRCASEEQ(temp.GetFilename(), "vex1234.TMP"); // wine writes it in lower case
  EXPECT_FALSE(temp.Exists());
  // With 0 a free name is chosen and the file is created at once, which keeps the name taken.
  ASSERT_TRUE(temp.SetTempFileName("ab", 0));
  EXPECT_TRUE(temp.Exists()); // created
  EXPECT_EQ(std::string(temp.GetTitle()).substr(0, 2), "ab");

  Pathname tmp(nullptr);
  EXPECT_TRUE(tmp.SetTempDirectory());
  EXPECT_TRUE(tmp.Exists());
  // Starts with an old directory and a file name, to show that success replaces only the directory
  // and that refusal changes neither.
  Pathname appData = Parts("C:\\old\\", "f.txt");
#ifdef _WIN32
  ASSERT_TRUE(appData.SetAppData());
  EXPECT_TRUE(FileExists(appData.GetDirectoryNoSlash()));
  EXPECT_STREQ(appData.GetFilename(), "f.txt");
#else
  EXPECT_FALSE(appData.SetAppData()); // no special folders here
  EXPECT_STREQ(appData.GetFullPath(), "C:\\old\\f.txt");
#endif

  std::filesystem::create_directories(dir.Native("one"));
  std::filesystem::create_directories(dir.Native("two"));
  dir.Write("two/tool.exe", "t");
  Pathname found(nullptr);
  // Folders are separated by semicolons. The first one does not hold the program, so the search
  // has to go on to the second.
  std::string list = dir.Path("one") + ";" + dir.Path("two");
  ASSERT_TRUE(found.SearchPathFor(list.c_str(), "tool.exe"));
  EXPECT_STREQ(found.GetFullPath(), dir.Path("two\\tool.exe").c_str());
  EXPECT_FALSE(found.SearchPathFor(list.c_str(), "none.exe"));

  EXPECT_TRUE(CreateFolderPath(dir.Path("m\\n\\o").c_str()));
  EXPECT_TRUE(dir.Exists("m/n/o"));
  SetBasePath(found);
  EXPECT_STREQ(GetBasePath().GetFullPath(), found.GetFullPath());
  // The base path is shared by the whole program, so it is cleared for the tests that run after
  // this one.
  SetBasePath(Pathname(nullptr));
  EXPECT_TRUE(GetBasePath().IsNull());
}

} // namespace
