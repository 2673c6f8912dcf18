/*
 * Checks how a path is cut into directory, title and extension, how its parts are replaced, how it
 * is joined to a base, and how its folders are made on disk. Most cases come from tables: a path
 * is assembled from parts without asking the system, changed by one call, and then compared
 * through several getters at once, so that a change to one part which damages another shows up.
 * Directories keep their closing backslash, and extensions keep their dot. The folder tests work
 * on the real file system inside a temporary folder of their own.
 */
#include "support/files/Pathname.hpp"
#include "common/TempFolder.hpp"
#include "support/platform/Files.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{

/// A path built from its parts, without the system's full-path resolution (so that
/// rooted and network directories stay as written on every platform).
Pathname Parts(const char *directory, const char *filename)
{
  // Starts from a null path: the constructor without arguments would give the current folder with
  // "*.*", whose drive SetDirectory would then take over.
  Pathname p(nullptr);
  p.SetDirectory(directory);
  p.SetFilename(filename);
  return p;
}

// The full path must be the three parts joined with nothing between them, so the directory has to
// end with its own backslash or be a bare drive.
void ExpectParts(const Pathname &p, const char *directory, const char *title, const char *extension)
{
  EXPECT_STREQ(p.GetDirectory(), directory);
  EXPECT_STREQ(p.GetTitle(), title);
  EXPECT_STREQ(p.GetExtension(), extension);
  EXPECT_EQ(std::string(p.GetFullPath()), std::string(directory) + title + extension);
  EXPECT_STREQ(p.GetFilename(), (std::string(title) + extension).c_str());
}

// The last dot starts the extension, and the dot belongs to it: "archive.tar.gz" splits into
// "archive.tar" and ".gz", and ".hidden" is all extension with an empty title.
TEST(Pathname, FilenameAndExtension)
{
  struct Case
  {
    const char *name, *title, *extension;
  } cases[] = {
    {"archive.tar.gz", "archive.tar", ".gz"},
    {"README", "README", ""},
    {".hidden", "", ".hidden"},
    {"dot.", "dot", "."},
    {"", "", ""},
  };
  for (const Case &c : cases)
  {
    Pathname p = Parts("C:\\work\\", c.name);
    ExpectParts(p, "C:\\work\\", c.title, c.extension);
  }
  Pathname p = Parts("C:\\work\\", "f.old");
  // A missing dot is added, a given one is not doubled, and an empty extension removes the dot
  // too. The longer texts that follow check that a part can outgrow the one it replaces.
  p.SetExtension("txt");
  EXPECT_STREQ(p.GetFullPath(), "C:\\work\\f.txt");
  p.SetExtension(".longer_extension");
  EXPECT_STREQ(p.GetFullPath(), "C:\\work\\f.longer_extension");
  p.SetExtension("");
  ExpectParts(p, "C:\\work\\", "f", "");
  p.SetFileTitle("a_much_longer_title_than_before");
  ExpectParts(p, "C:\\work\\", "a_much_longer_title_than_before", "");
}

TEST(Pathname, SetDirectoryTable)
{
  struct Case
  {
    const char *before, *set, *after;
  } cases[] = {
    {"C:\\work\\", "data", "C:data\\"},           // the drive is taken over
    {"C:\\work\\", "\\\\srv\\share", "\\\\srv\\share\\"}, // a network path is not given one
    {"C:\\work\\", "", "C:"},                     // an empty folder keeps the bare drive
    {"C:\\work\\", "D:\\x", "D:\\x\\"},
    {"C:\\work\\", "\\y\\", "C:\\y\\"},
    {"\\\\srv\\share\\", "z", "z\\"},
    {"", "a\\b", "a\\b\\"},
    {"", "", ""},
    {"C:\\", "a_very_long_directory_name\\with\\several\\levels\\", "C:a_very_long_directory_name\\with\\several\\levels\\"},
  };
  for (const Case &c : cases)
  {
    Pathname p = Parts(c.before, "f.txt");
    p.SetDirectory(c.set);
    ExpectParts(p, c.after, "f", ".txt");
  }
}

TEST(Pathname, SetDriveTable)
{
  struct Case
  {
    const char *before;
    char letter;
    const char *after;
  } cases[] = {
    {"\\\\srv\\share\\x\\", 'D', "D:\\share\\x\\"},
    {"C:\\a\\", 0, "\\a\\"},
    {"C:\\a\\", 'E', "E:\\a\\"},
    {"\\a\\", 'D', "D:\\a\\"},
    {"\\a\\", 0, "\\a\\"},
    {"\\\\srv\\", 0, "\\\\srv\\"},
    {"rel\\", 'F', "F:rel\\"},
  };
  for (const Case &c : cases)
  {
    Pathname p = Parts(c.before, "f.txt");
    p.SetDrive(c.letter);
    ExpectParts(p, c.after, "f", ".txt");
  }
}

TEST(Pathname, RelativeToABaseTable)
{
  struct Case
  {
    const char *name, *baseDirectory, *full;
  } cases[] = {
    {"..\\..\\x\\f.txt", "C:\\a\\b\\c\\", "C:\\a\\x\\f.txt"},
    {"\\x\\f.txt", "C:\\a\\b\\c\\", "C:\\x\\f.txt"},
    {".\\f.txt", "C:\\a\\", "C:\\a\\f.txt"},
    {"f.txt", "C:\\a\\", "C:\\a\\f.txt"},
    {".\\..\\.\\g\\f.txt", "C:\\a\\b\\", "C:\\a\\g\\f.txt"},
    {"..\\..\\..\\..\\f.txt", "C:\\a\\", "C:\\f.txt"}, // never above the root
    {"c:..\\f.txt", "C:\\a\\b\\", "C:\\a\\f.txt"},    // the same drive in another case
    {"sub\\f.txt", "\\\\srv\\share\\", "\\\\srv\\share\\sub\\f.txt"},
    {"\\x\\f.txt", "\\\\srv\\share\\d\\", "\\\\srv\\x\\f.txt"},
    {"..\\..\\..\\f.txt", "\\\\srv\\share\\d\\", "\\\\srv\\f.txt"},
    {"D:\\x\\f.txt", "C:\\a\\", "D:\\x\\f.txt"}, // another drive: the absolute path
    {"p/q/r/f.txt", "C:\\a\\", "C:\\a\\p\\q\\r\\f.txt"}, // "/" separates as a backslash does
    {"../x/f.txt", "C:\\a\\b\\", "C:\\a\\x\\f.txt"},
    {"..\\x/f.txt", "C:\\a\\b\\", "C:\\a\\x\\f.txt"},
  };
  for (const Case &c : cases)
  {
    Pathname base = Parts(c.baseDirectory, "");
    Pathname p(c.name, base);
    EXPECT_STREQ(p.GetFullPath(), c.full) << c.name << " against " << c.baseDirectory;
  }
  // The base given as a name made absolute by the system.
  Pathname base("C:\\a\\b\\c\\");
  EXPECT_STREQ(base.GetDirectory(), "C:\\a\\b\\c\\");
  EXPECT_STREQ(Pathname("..\\..\\x\\f.txt", base).GetFullPath(), "C:\\a\\x\\f.txt");
#if !defined(_WIN32)
  // An absolute path of the system is taken as it is, not joined to the base's folder.
  EXPECT_STREQ(Pathname("/srv/models/x.q3m", Parts("\\home\\u\\", "a.q3m")).GetFullPath(), "\\srv\\models\\x.q3m");
#endif
}

TEST(Pathname, RelativeToFullFailsWithoutChange)
{
  Pathname p = Parts("D:\\x\\", "f.txt");
  // Joining is refused when the drives differ or when either path is null.
  EXPECT_FALSE(p.RelativeToFull(Parts("C:\\a\\", "")));
  EXPECT_FALSE(p.RelativeToFull(Pathname(nullptr)));
  EXPECT_FALSE(Pathname(nullptr).RelativeToFull(p));
  // Checked after two refusals on this path: a failed call must not leave it half changed.
  EXPECT_STREQ(p.GetFullPath(), "D:\\x\\f.txt");
  EXPECT_FALSE(p.RelativeToFull(Parts("\\\\srv\\share\\", ""))); // a drive against no drive
}

TEST(Pathname, NetworkPrefixAndDrive)
{
  // The result is the length of the prefix, not a yes or no: two backslashes and the three letters
  // of "srv" make 5, and the share is not counted.
  EXPECT_EQ(Parts("\\\\srv\\share\\", "").IsNetworkPath(), 5);
  EXPECT_EQ(Parts("\\\\srv", "").IsNetworkPath(), 5);
  EXPECT_EQ(Parts("C:\\a\\", "").IsNetworkPath(), 0);
  EXPECT_EQ(Pathname(nullptr).IsNetworkPath(), 0);
  EXPECT_TRUE(Parts("C:\\a\\", "").HasDrive());
  EXPECT_TRUE(Parts("c:", "f").HasDrive());
  EXPECT_FALSE(Parts("\\\\srv\\", "").HasDrive());
  // A colon in second place is not enough; the character before it must be a letter, in either
  // case.
  EXPECT_FALSE(Parts("1:\\", "").HasDrive());
  EXPECT_FALSE(Pathname(nullptr).HasDrive());
}

TEST(Pathname, CopyClearAndAbsoluteNames)
{
  Pathname a = Parts("C:\\dir\\", "name.ext");
  Pathname b(a);
  ExpectParts(b, "C:\\dir\\", "name", ".ext");
  Pathname c(nullptr);
  c = a;
  ExpectParts(c, "C:\\dir\\", "name", ".ext");
  c = Pathname(nullptr);
  EXPECT_TRUE(c.IsNull());
  // A null path still returns empty texts from these getters, so callers need no check before
  // reading it.
  ExpectParts(c, "", "", "");
  // Assigning a path to itself must keep its text, which would be lost if the old text were
  // released before it was copied.
  a = a;
  ExpectParts(a, "C:\\dir\\", "name", ".ext");
  a.Clear();
  EXPECT_TRUE(a.IsNull());
  EXPECT_STREQ(a.GetFullPath(), "");

  // A path built from a name is made absolute and tidied: "." disappears and "b\.." cancels out,
  // leaving C:\a\c\.
  Pathname normal("C:\\a\\.\\b\\..\\c\\f.txt");
  ExpectParts(normal, "C:\\a\\c\\", "f", ".txt");
  Pathname here; // the current folder with "*.*"
  EXPECT_STREQ(here.GetFilename(), "*.*");
  EXPECT_STREQ(here.GetTitle(), "*");
  EXPECT_TRUE(Platform::PathExists(here.GetDirectory()));
  Pathname relative("x\\..\\y.txt");
  // "x\.." cancels out, so the name ends up in the current folder although no folder x is needed.
  EXPECT_STREQ(relative.GetDirectory(), here.GetDirectory());
  EXPECT_STREQ(relative.GetFilename(), "y.txt");
  EXPECT_TRUE(Pathname("").IsNull());
}

TEST(Pathname, FreeHelpers)
{
  EXPECT_STREQ(GetFilenameExt("C:\\a\\b.txt"), "b.txt");
  EXPECT_STREQ(GetFilenameExt("b.txt"), "b.txt");
  EXPECT_STREQ(GetFilenameExt("C:\\a\\"), "");
  EXPECT_STREQ(GetFilenameExt(nullptr), "");
  // Dots in folder names do not count: only the part after the last backslash is searched, so
  // README below a.dir has no extension.
  EXPECT_STREQ(GetFileExtension("C:\\a.dir\\b.tar.gz"), ".gz");
  EXPECT_STREQ(GetFileExtension("C:\\a.dir\\README"), "");
  EXPECT_STREQ(GetFileExtension(nullptr), "");

  // Components count from 0, the drive or server. Mode -1 copies everything up to component n, 0
  // the component alone, and 1 everything from it to the end. The result tells whether more
  // follows the component, so it is false for the file name at n = 3 even though text is copied,
  // and false with empty text past the end.
  struct Case
  {
    int n, mode;
    const char *dest;
    bool result;
  } cases[] = {
    {1, -1, "C:\\a", true}, {1, 0, "a", true},       {1, 1, "a\\b\\f.txt", true},
    {3, 0, "f.txt", false}, {3, 1, "f.txt", false},  {3, -1, "C:\\a\\b\\f.txt", false},
    {4, 0, "", false},      {0, 0, "C:", true},      {0, 1, "C:\\a\\b\\f.txt", true},
  };
  for (const Case &c : cases)
  {
    // Filled beforehand so that a call which leaves the buffer untouched is noticed, above all
    // where empty text is expected.
    char dest[64] = "garbage";
    EXPECT_EQ(GetPathComponents("C:\\a\\b\\f.txt", c.n, dest, sizeof(dest), c.mode), c.result) << c.n << "," << c.mode;
    EXPECT_STREQ(dest, c.dest) << c.n << "," << c.mode;
  }
  char dest[64] = "garbage";
  EXPECT_TRUE(GetPathComponents("\\\\srv\\share\\x", 1, dest, sizeof(dest), -1));
  EXPECT_STREQ(dest, "\\\\srv\\share");
  char small[4] = "xyz";
  // A component that does not fit gives empty text, not a shortened one, and the result is still
  // true. The caller cannot tell from the result that the text was dropped; "abc" with its
  // terminator just fills the 4 bytes.
  EXPECT_TRUE(GetPathComponents("C:\\abcd\\e", 1, small, sizeof(small), 0)); // "abcd" does not fit
  EXPECT_STREQ(small, "");
  EXPECT_TRUE(GetPathComponents("C:\\abc\\e", 1, small, sizeof(small), 0));
  EXPECT_STREQ(small, "abc");
}

TEST(Pathname, CreateFolderMakesOnlyFolders)
{
  TempFolder dir;
  // The first folder exists beforehand, so the call has to continue from a partly present path.
  std::filesystem::create_directory(dir.Native("a"));
  Pathname p(dir.Path("a\\b\\c\\f.txt").c_str());
  EXPECT_TRUE(p.CreateFolder());
  EXPECT_TRUE(std::filesystem::is_directory(dir.Native("a/b/c")));
  EXPECT_FALSE(dir.Exists("a/b/c/f.txt"));
  EXPECT_TRUE(p.CreateFolder()); // all there already

  // With a closing backslash there is no file name, so the last part is created as a folder too.
  Pathname folderOnly(dir.Path("x\\y\\").c_str());
  EXPECT_TRUE(folderOnly.CreateFolder());
  EXPECT_TRUE(std::filesystem::is_directory(dir.Native("x/y")));
}

TEST(Pathname, CreateFolderRemovesWhatItMadeWhenItFails)
{
  TempFolder dir;
  std::string tooLong(300, 'n'); // longer than any file system allows for one name
  Pathname p(dir.Path("new1\\new2\\" + tooLong + "\\f.txt").c_str());
  EXPECT_FALSE(p.CreateFolder());
  // new1 and new2 could be made before the long name failed, so they must have been removed again.
  EXPECT_TRUE(dir.Entries().empty());

  dir.Write("file", "a file where a folder should be");
  Pathname blocked(dir.Path("file\\sub\\f.txt").c_str());
  EXPECT_FALSE(blocked.CreateFolder());
  // The clean-up may remove only folders made by the call itself; the file that blocked the way
  // was there before and keeps its contents.
  EXPECT_EQ(dir.Read("file"), "a file where a folder should be");
  EXPECT_EQ(dir.Entries().size(), 1u);
}

TEST(Pathname, ModulePathIsTheProgram)
{
  Pathname program = GetModulePathname();
  ASSERT_FALSE(program.IsNull());
  // Relies on the test program having "core_tests" in its name; renaming the program breaks this
  // check.
  EXPECT_NE(std::string(program.GetTitle()).find("core_tests"), std::string::npos) << program.GetFullPath();
  EXPECT_TRUE(Platform::PathExists(program.GetFullPath()));
}

} // namespace
