// The setup object: the file list, folder scans, CRC assignment, the installer's own
// resources, the data blocks unpacked into the temporary installer folder, named texts
// and the path helpers.

#include "FakeServices.hpp"
#include "common/BankWriter.hpp"
#include "common/FileListWriter.hpp"
#include "common/MessageCapture.hpp"
#include "common/TempFolder.hpp"
#include "setup/SetupGlobals.hpp"
#include "setup/SetupLimits.hpp"
#include "setup/SetupObject.hpp"
#include "setup/SetupPaths.hpp"
#include "El/QStream/QFBank.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

namespace
{

std::string Narrow(const WString &text) { return WideToUtf8(text); }

class SetupObjectTest : public ::testing::Test
{
protected:
  MessageCapture messages;
  FakeInstallerServices services;
  TempFolder dir;
  CSetupObject setup;
  // Taken while the fixture is constructed, before SetUp changes the current folder, so TearDown
  // can go back to it.
  std::filesystem::path previous = std::filesystem::current_path();

  // Relative names are looked up from the test's own folder. The temporary path ends in a
  // backslash, as InstallerTempFolder puts the product's folder name directly behind it.
  void SetUp() override
  {
    std::filesystem::current_path(dir.Native(""));
    services.temp = AnsiToWide(dir.Path("temp\\"));
    GProductName = u"Vexa";
  }
  // A data module loaded by one test would otherwise still be set in the next, whose services know
  // nothing of it.
  void TearDown() override
  {
    std::filesystem::current_path(previous);
    GProductName = u"Application";
    GDataModule = nullptr;
  }

  void WriteDisk(const std::string &relative, const std::string &bytes)
  {
    std::filesystem::create_directories(dir.Native(relative).parent_path());
    dir.Write(relative, bytes);
  }

  /// The queue as "source > destination (volume, size)" lines, sorted.
  std::vector<std::string> Queue(size_t from = 0, size_t count = std::string::npos) const
  {
    std::vector<std::string> lines;
    // The window is cut from the queue before sorting, so from and count refer to queue positions.
    // Every place inside it must hold an item, because it is dereferenced without a check.
    for (size_t i = from; i < setup._fileItems.size() && i - from < count; i++)
    {
      const CSetupFileItem &item = *setup._fileItems[i];
      lines.push_back(Narrow(item._sourceName) + " > " + Narrow(item._destinationName) + " (" +
                      std::to_string(item._volume) + ", " + std::to_string(item._size) + ")");
    }
    // Folder enumeration promises no order, so the lines are sorted by byte value; that puts
    // "DATABASE" before "data" in the expected lists.
    std::sort(lines.begin(), lines.end());
    return lines;
  }
};

TEST_F(SetupObjectTest, FolderScanSkipsDotFoldersAndGzEndings)
{
  WriteDisk("disc/data/a.txt", "a");
  WriteDisk("disc/data/b.txt.GZ", "b");
  WriteDisk("disc/data/.svn/entries", "hidden");
  WriteDisk("disc/data/sub/c.txt", "c");
  WriteDisk("disc/data/sub/.cache/d.txt", "hidden");
  // Two items stand in the queue and the scan starts at position 1, between them. Three files are
  // found, so position moves from 1 to 4 and the item named "last" is pushed from place 1 to place
  // 4.
  setup._fileItems.push_back(std::make_unique<CSetupFileItem>());
  setup._fileItems.push_back(std::make_unique<CSetupFileItem>());
  setup._fileItems[1]->_sourceName = u"last";
  CCdRom disc;
  WStringList logs = {u"main.log"};
  int position = 1;
  setup.ScanFiles(&logs, AnsiToWide(dir.Path("disc\\")), u"data", u"game", &disc, position);
  EXPECT_EQ(position, 4);
  // The source keeps its ".GZ", since that is the file's real name, while the destination loses
  // it. Files found on disk carry volume -1 and size 0.
  EXPECT_EQ(Queue(1, 3), (std::vector<std::string>{"data\\a.txt > game\\a.txt (-1, 0)",
                                                   "data\\b.txt.GZ > game\\b.txt (-1, 0)",
                                                   "data\\sub\\c.txt > game\\sub\\c.txt (-1, 0)"}));
  EXPECT_EQ(Narrow(setup._fileItems[4]->_sourceName), "last");
  // Every inserted item gets the disc and the log list given to the scan, including the one from
  // the subfolder.
  for (size_t i = 1; i < 4; i++)
  {
    EXPECT_EQ(setup._fileItems[i]->_disc, &disc);
    EXPECT_EQ(setup._fileItems[i]->_logs, logs);
  }
}

TEST_F(SetupObjectTest, FolderScanStopsAtItsDepthLimit)
{
  std::string deep = "disc/data";
  // The loop runs once more than the limit. With a limit of 64, as the message states it, deep has
  // 65 levels below "data"; cutting the last two characters, one "/d", leaves the 64 that are
  // still scanned.
  for (int i = 0; i <= MaxScanFolderDepth; i++) deep += "/d";
  WriteDisk(deep.substr(0, deep.size() - 2) + "/last.txt", "at the limit");
  WriteDisk(deep + "/too-deep.txt", "past it");
  int position = 0;
  setup.ScanFiles(nullptr, AnsiToWide(dir.Path("disc\\")), u"data", u"game", nullptr, position);
  ASSERT_EQ(position, 1);
  EXPECT_NE(Narrow(setup._fileItems[0]->_sourceName).find("last.txt"), std::string::npos);
  // The folder past the limit is left out with one message, and the file found above it stays in
  // the queue.
  ASSERT_EQ(messages.lines.size(), 1u);
  EXPECT_NE(messages.lines[0].text.find("is nested more than 64 deep"), std::string::npos);
}

TEST_F(SetupObjectTest, FileListTakesEveryNameWithThePrefix)
{
  // The match is a plain prefix without regard to case, not a folder match: "data" also takes
  // "DATABASE\b.pbo". What follows the prefix is appended to the destination, so "game" and
  // "BASE\b.pbo" give "gameBASE\b.pbo". Volume and size come from the list.
  services.ownResources[u"SETUP_FILE_LIST"] = TestFileList::Build({{"data\\a.pbo", 10, 1},
                                                                   {"DATABASE\\b.pbo", 20, 2},
                                                                   {"data\\x.txt.gz", 30, 0},
                                                                   {"other\\c.pbo", 40, 1}});
  WriteDisk("data/on-disk.txt", "not looked at: the list holds the files");
  int position = 0;
  setup.ScanFiles(nullptr, u"", u"data", u"game", nullptr, position);
  EXPECT_EQ(position, 3);
  EXPECT_EQ(Queue(), (std::vector<std::string>{"DATABASE\\b.pbo > gameBASE\\b.pbo (2, 20)",
                                               "data\\a.pbo > game\\a.pbo (1, 10)",
                                               "data\\x.txt.gz > game\\x.txt (0, 30)"}));
  // Looking up a volume needs the whole name, in any case; the folder name "other" alone gives -1.
  EXPECT_EQ(setup.FindFileVolume(u"Other\\C.pbo"), 1);
  EXPECT_EQ(setup.FindFileVolume(u"other"), -1);
  EXPECT_TRUE(setup.HasExternalVolumes());
}

TEST_F(SetupObjectTest, FileListIsLookedForUntilItExists)
{
  // While the list is missing, each question looks for it again: these two calls make two lookups.
  // The call after the list appears makes the third and last, so the replacement with volume 3
  // goes unseen.
  EXPECT_EQ(setup.FindFileVolume(u"a"), -1);
  EXPECT_FALSE(setup.HasExternalVolumes());
  EXPECT_FALSE(setup._fileListLoaded);
  services.ownResources[u"SETUP_FILE_LIST"] = TestFileList::Build({{"a", 1, 0}});
  EXPECT_EQ(setup.FindFileVolume(u"A"), 0);
  // Volume 0 does not count as external; the list with volumes 1 and 2 in the test above does.
  EXPECT_FALSE(setup.HasExternalVolumes());
  services.ownResources[u"SETUP_FILE_LIST"] = TestFileList::Build({{"a", 1, 3}});
  EXPECT_EQ(setup.FindFileVolume(u"a"), 0); // read once
  EXPECT_EQ(std::count(services.lookups.begin(), services.lookups.end(), u"SETUP_FILE_LIST"), 3);
}

TEST_F(SetupObjectTest, AssignCrcs)
{
  const char16_t *names[] = {u"data\\a.txt", u"data\\b.txt.gz", u"DATA\\A.TXT", nullptr, u"data\\c.txt",
                             u"data\\d.txt"};
  for (const char16_t *name : names)
  {
    if (!name)
    {
      setup._fileItems.emplace_back();
      continue;
    }
    setup._fileItems.push_back(std::make_unique<CSetupFileItem>());
    setup._fileItems.back()->_sourceName = name;
  }
  setup._fileItems[4]->_folderToScan = true;
  struct Line
  {
    const char16_t *name;
    uint32_t crc;
  } const lines[] = {{u"data\\A.txt.GZ", 1}, {u"data\\a.txt", 2}, {u"data\\b.txt", 3}, {u"data\\c.txt", 4},
                     {u"data\\d.txt", 5}};
  for (const Line &l : lines) setup._crcList.push_back(std::make_unique<CCrcFile>(CCrcFile{l.name, l.crc}));
  struct Expected
  {
    bool has;
    uint32_t crc;
  } const expected[] = {{true, 2}, {true, 3}, {false, 0}, {false, 0}, {false, 0}, {false, 0}};
  // Both ways of assigning run on the same items, so the results of the first have to be wiped
  // before the second, or they would hide a missing assignment.
  for (bool plain : {false, true})
  {
    SCOPED_TRACE(plain ? "the walk" : "the table");
    for (auto &item : setup._fileItems)
      if (item) item->_hasCrc = false, item->_expectedCrc = 0;
    if (plain) setup.AssignCrcsPlain(0, 5); // the last item is outside the range
    else setup.AssignCrcs(0, 5);
    for (size_t i = 0; i < 6; i++)
    {
      if (!setup._fileItems[i]) continue;
      EXPECT_EQ(setup._fileItems[i]->_hasCrc, expected[i].has) << i;
      EXPECT_EQ(setup._fileItems[i]->_expectedCrc, expected[i].crc) << i;
    }
  }
}

TEST_F(SetupObjectTest, AssignCrcsByTheTableGivesWhatTheWalkGives)
{
  // Names of a few files in their case variants, with a final ".gz" in any case or not,
  // several items and several lines of one name, empty places, folders to scan, and
  // ranges that leave items out.
  const WString stems[] = {u"data\\a.txt", u"data\\b", u"x.gz", u"c", u"data\\a", u"\u00e9.txt", u"\u00c9.txt", u""};
  // The fixed seed makes every run draw the same names, so a failing round can be repeated.
  uint32_t seed = 2024;
  // Gives a number from 0 to n - 1; n must not be 0. The low eight bits are dropped because they
  // repeat after short periods in a generator that works modulo a power of two.
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  auto name = [&]() {
    WString text = stems[next(8)];
    // Only ASCII letters change case, which also keeps isalpha within the values it is defined
    // for. The accented stems come in both cases already, to compare how the two ways treat them.
    for (char16_t &c : text)
      if (c < 128 && isalpha(int(c)) && next(2)) c = char16_t(isupper(int(c)) ? tolower(int(c)) : toupper(int(c)));
    const char16_t *endings[] = {u"", u"", u".gz", u".GZ", u".Gz", u".gz.gz"};
    return text + endings[next(6)];
  };
  for (int round = 0; round < 300; round++)
  {
    CSetupObject table, walk;
    const int items = int(next(25));
    for (int i = 0; i < items; i++)
    {
      // Drawn once per item, before the loop over both objects, so that table and walk receive
      // identical queues. Of ten kinds, 0 makes an empty place and 1 a folder to scan.
      const uint32_t kind = next(10);
      const WString source = name();
      for (CSetupObject *setupObject : {&table, &walk})
      {
        if (kind == 0)
        {
          setupObject->_fileItems.emplace_back();
          continue;
        }
        setupObject->_fileItems.push_back(std::make_unique<CSetupFileItem>());
        setupObject->_fileItems.back()->_sourceName = source;
        setupObject->_fileItems.back()->_folderToScan = kind == 1;
      }
    }
    for (int line = 0, lines = int(next(25)); line < lines; line++)
    {
      const CCrcFile crc{name(), next(1u << 20)};
      table._crcList.push_back(std::make_unique<CCrcFile>(crc));
      walk._crcList.push_back(std::make_unique<CCrcFile>(crc));
    }
    // The bounds may be negative, reversed or past the end: with 5 items, from lies between -2 and
    // 5 and to between -1 and 7. Both ways must cope with them and agree.
    const int from = int(next(uint32_t(items) + 3)) - 2, to = int(next(uint32_t(items) + 4)) - 1;
    table.AssignCrcs(from, to);
    walk.AssignCrcsPlain(from, to);
    for (size_t i = 0; i < table._fileItems.size(); i++)
    {
      if (!table._fileItems[i]) continue;
      ASSERT_EQ(table._fileItems[i]->_hasCrc, walk._fileItems[i]->_hasCrc) << round << " item " << i;
      ASSERT_EQ(table._fileItems[i]->_expectedCrc, walk._fileItems[i]->_expectedCrc) << round << " item " << i;
    }
  }
}

TEST_F(SetupObjectTest, InstallerTempFolder)
{
  services.temp = u"C:\\Temp\\";
  struct Case
  {
    const char16_t *product;
    const char *folder;
  } const cases[] = {
    {u"Demo: Gold", "C:\\Temp\\Demo  Gold - Installer"},
    {u"a/b\\c*d?e\"f<g>h|i", "C:\\Temp\\a b c d e f g h i - Installer"},
    {u"Tab\there", "C:\\Temp\\Tab here - Installer"},
    {u"Čeština 2", "C:\\Temp\\Čeština 2 - Installer"},
  };
  for (const Case &c : cases) EXPECT_EQ(Narrow(InstallerTempFolder(c.product)), c.folder);
  // Without a temporary folder the result is empty rather than a path relative to the current
  // folder.
  services.tempAvailable = false;
  EXPECT_EQ(Narrow(InstallerTempFolder(u"Vexa")), "");
}

TEST_F(SetupObjectTest, ResourcesOfTheProgramOrOfTheDataModule)
{
  services.ownResources[u"SETUP.CSV"] = "own";
  // The name is put into upper case before the lookup, as the last entry of services.lookups
  // shows.
  ResourceData own = LoadResourceData("setup.csv", setup);
  ASSERT_TRUE(own);
  EXPECT_EQ(std::string(static_cast<const char *>(own.data), own.size), "own");
  EXPECT_EQ(services.lookups.back(), u"SETUP.CSV");

  // A data module that does not load hides every resource, and is tried again.
  setup._dataModulePath = u"data.dll";
  EXPECT_FALSE(LoadResourceData("setup.csv", setup));
  EXPECT_FALSE(LoadResourceData("setup.csv", setup));
  EXPECT_EQ(services.loadAttempts.size(), 2u);
  services.modules[u"data.dll"][u"SETUP.CSV"] = "from the module";
  ResourceData module = LoadResourceData("Setup.csv", setup);
  ASSERT_TRUE(module);
  EXPECT_EQ(std::string(static_cast<const char *>(module.data), module.size), "from the module");
  EXPECT_FALSE(LoadResourceData("missing", setup));
  // Two failed attempts and one that worked; the later lookup of "missing" used the module already
  // loaded.
  EXPECT_EQ(services.loadAttempts.size(), 3u); // loaded once, kept
}

TEST_F(SetupObjectTest, DataBlocksUnpackIntoTheTemporaryFolder)
{
  std::string bitmap = TempFolder::RandomBytes(70000);
  TestBank::Writer bank;
  bank.Add("data\\setupWelcome.bmp", bitmap)
    .Add("readme.txt", std::string(500, 'r') + "end", TestBank::Packed)
    .Add("..\\escaped.txt", "outside")
    .Add("data\\..\\..\\deeper.txt", "outside")
    .Add("\\absolute.txt", "outside")
    .Add("c:\\drive.txt", "outside");
  services.ownResources[u"SETUP_3RD_PARTY_AND_DATA"] = bank.Build();
  TestBank::Writer directx;
  directx.Add("dxsetup.exe", "dx");
  services.ownResources[u"DIRECTX_INSTALLER"] = directx.Build();

  setup.ExtractDataBlocks();
  // The flag set here is what makes a second call do nothing.
  EXPECT_TRUE(setup._dataExtracted);
  EXPECT_EQ(Narrow(InstallerTempFolder(GProductName)), dir.Path("temp\\Vexa - Installer"));
  // Names come out of the bank's table in lower case.
  EXPECT_TRUE(dir.Read("temp/Vexa - Installer/data/setupwelcome.bmp") == bitmap);
  EXPECT_EQ(dir.Read("temp/Vexa - Installer/readme.txt"), std::string(500, 'r') + "end");
  EXPECT_FALSE(dir.Exists("temp/escaped.txt"));
  EXPECT_FALSE(dir.Exists("deeper.txt"));
  EXPECT_FALSE(dir.Exists("temp/Vexa - Installer/escaped.txt"));
  std::string joined = messages.Joined();
  for (const char *name : {"..\\escaped.txt", "data\\..\\..\\deeper.txt", "\\absolute.txt", "c:\\drive.txt"})
    EXPECT_NE(joined.find(std::string("Bank entry ") + name + " would land outside"), std::string::npos) << name;

  // Once only; the DirectX block on every call; a missing block is skipped silently.
  std::filesystem::remove(dir.Native("temp/Vexa - Installer/readme.txt"));
  // The deleted file serves as a probe: readme.txt stays away, so this call unpacked nothing,
  // whereas dxsetup.exe below comes back.
  setup.ExtractDataBlocks();
  EXPECT_FALSE(dir.Exists("temp/Vexa - Installer/readme.txt"));
  setup.ExtractDirectXInstaller();
  std::filesystem::remove(dir.Native("temp/Vexa - Installer/dxsetup.exe"));
  setup.ExtractDirectXInstaller();
  EXPECT_EQ(dir.Read("temp/Vexa - Installer/dxsetup.exe"), "dx");
  // The messages about refused entries are still in the list and would hide whether the missing
  // block adds one.
  messages.lines.clear();
  setup.ExtractDataBlock("NOT_THERE");
  EXPECT_EQ(messages.Joined(), "");
}

TEST_F(SetupObjectTest, BankEntryToAnExplicitFile)
{
  TestBank::Writer w;
  w.Add("a.txt", "content");
  std::string bytes = w.Build();
  QFBank bank;
  ASSERT_TRUE(bank.OpenFromBuffer(new FileBufferFromMemory(bytes.data(), int32_t(bytes.size()))));
  // The second path names the file itself and takes the place of the folder and entry name; its
  // missing parent folders are created.
  ExtractTarget target{dir.Path("unused"), dir.Path("made\\deep\\b.txt")};
  ExtractBankEntry("a.txt", bank, target);
  EXPECT_EQ(dir.Read("made/deep/b.txt"), "content");
}

TEST_F(SetupObjectTest, NamedTexts)
{
  // The length is given because the text holds a zero byte: 3 bytes of mark, 9 of text, the zero
  // and 4 more make 17. Loading drops the mark and ends the text at the zero.
  services.ownResources[u"INFO.TXT"] = std::string("\xEF\xBB\xBFinfo text\0junk", 17);
  services.ownResources[u"NOBOM.TXT"] = "plain";
  TestBank::Writer data;
  data.Add("license.txt", "licence from the data block");
  services.ownResources[u"SETUP_3RD_PARTY_AND_DATA"] = data.Build();
  WriteDisk("readme.txt", std::string("readme on disk\0rest", 19));
  WriteDisk("license.txt", "not this one");

  // The sources are tried in order: a resource of that name, then the unpacked data block, then
  // the disk. The block is unpacked only when a name is no resource, which is why _dataExtracted
  // is still false after the first two.
  EXPECT_EQ(setup.LoadNamedText(u"info.txt", false), "info text");
  EXPECT_EQ(setup.LoadNamedText(u"nobom.txt", false), "plain");
  EXPECT_FALSE(setup._dataExtracted);
  EXPECT_EQ(setup.LoadNamedText(u"license.txt", false), "licence from the data block");
  EXPECT_TRUE(setup._dataExtracted);
  EXPECT_EQ(setup.LoadNamedText(u"readme.txt", false), "readme on disk");
  // With false as the second argument, a text found nowhere is just empty: no box, no message and
  // no result code.
  EXPECT_EQ(setup.LoadNamedText(u"missing.txt", false), "");
  EXPECT_TRUE(services.boxes.empty());
  EXPECT_EQ(setup._resultCode, 0);
  EXPECT_EQ(messages.Joined(), "");
}

TEST(SetupPaths, Helpers)
{
  // A forward slash counts as a trailing slash too. The root "C:\" keeps its backslash, since "C:"
  // alone means the current folder of that drive. Only a final ".gz" is stripped, in any case, so
  // "x.gz.txt" stays whole.
  struct Case
  {
    const char16_t *path;
    const char *added;
    const char *removed;
    const char *stripped;
  } const cases[] = {
    {u"", "", "", ""},
    {u"C:\\", "C:\\", "C:\\", "C:\\"},
    {u"C:\\a", "C:\\a\\", "C:\\a", "C:\\a"},
    {u"C:\\ab\\", "C:\\ab\\", "C:\\ab", "C:\\ab\\"},
    {u"C:\\ab/", "C:\\ab/", "C:\\ab", "C:\\ab/"},
    {u"x.gz", "x.gz\\", "x.gz", "x"},
    {u"x.tar.GZ", "x.tar.GZ\\", "x.tar.GZ", "x.tar"},
    {u"x.gz.txt", "x.gz.txt\\", "x.gz.txt", "x.gz.txt"},
    {u"x.gzip", "x.gzip\\", "x.gzip", "x.gzip"},
  };
  for (const Case &c : cases)
  {
    EXPECT_EQ(Narrow(AddTrailingSlash(c.path)), c.added);
    EXPECT_EQ(Narrow(RemoveTrailingSlash(c.path)), c.removed);
    EXPECT_EQ(Narrow(StripGzExtension(c.path)), c.stripped);
  }
  CSetupObject setup;
  // One backslash stands between the two parts, whether or not the given path already ends in one.
  EXPECT_EQ(Narrow(setup.AppendProductFolder(u"D:\\Games")), "D:\\Games\\Zaqaro Interactive");
  EXPECT_EQ(Narrow(setup.AppendProductFolder(u"D:\\Games\\")), "D:\\Games\\Zaqaro Interactive");
  TempFolder dir;
  dir.Write("there.txt", "x");
  EXPECT_TRUE(FileReadable(AnsiToWide(dir.Path("there.txt"))));
  EXPECT_FALSE(FileReadable(AnsiToWide(dir.Path("absent.txt"))));
}

} // namespace
