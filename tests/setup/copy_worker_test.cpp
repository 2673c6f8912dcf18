// The copy of one file item on the worker thread: plain files, resources and entries of
// data volumes, gzip data, the CRC check and its attempts, stops, and the failures.

#include "FakeServices.hpp"
#include "common/BankWriter.hpp"
#include "common/FileListWriter.hpp"
#include "common/GzipWriter.hpp"
#include "common/MessageCapture.hpp"
#include "common/TempFolder.hpp"
#include "common/VolumeWriter.hpp"
#include "El/Stringtable/Stringtable.hpp"
#include "setup/Crc32.hpp"
#include "setup/SetupGlobals.hpp"
#include "setup/SetupLimits.hpp"
#include "setup/SetupObject.hpp"
#include "support/platform/Files.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

std::string Narrow(const WString &text) { return WideToUtf8(text); }

uint32_t Crc(const std::string &bytes) { return Crc32().Compute(bytes.data(), bytes.size()); }

/// A setup object whose worker thread can be refused, or asked to stop before it runs.
class TestSetup : public CSetupObject
{
public:
  bool refuseThread = false;
  bool stopFirst = false;

protected:
  bool StartCopyThread() override
  {
    if (refuseThread) return false;
    if (stopFirst)
    {
      std::lock_guard<std::recursive_mutex> lock(_copyLock);
      _stopRequested = 1;
    }
    return CSetupObject::StartCopyThread();
  }
};

class CopyWorkerTest : public ::testing::Test
{
protected:
  MessageCapture messages;
  FakeInstallerServices services;
  TempFolder dir;
  TestSetup setup;

  void SetUp() override
  {
    GLanguage = "English";
    GProductName = u"Vexa";
    std::string csv = "LANGUAGE,English\n"
                      "SETUP_STR_ERR_FILE_NOT_FOUND,Missing %1\n"
                      "SETUP_STR_ERR_FILE_READ,Cannot read %1\n"
                      "SETUP_STR_ERR_FILE_WRITE,Cannot write %1\n"
                      "SETUP_STR_ERR_FILE_CRC,CRC error in %1\n"
                      "SETUP_STR_ERR_CREATE_FILE,Cannot create %1\n"
                      "SETUP_STR_UNABLE_CREATE_PATH,Cannot make folders of %1\n"
                      "SETUP_STR_BIN_FILE_NOT_FOUND,No data volumes\n";
    QIStrStream in(csv.data(), int32_t(csv.size()));
    AddStringtable("global", in, 0, true, false);
    services.temp = AnsiToWide(dir.Path("temp\\"));
    std::filesystem::create_directories(dir.Native("source"));
    setup._sourceFolder = AnsiToWide(dir.Path("source\\"));
    setup._installFolder = AnsiToWide(dir.Path("install"));
  }
  void TearDown() override
  {
    ClearStringtables();
    GLanguage = RString();
    GProductName = u"Application";
    GDataModule = nullptr;
  }

  struct Outcome
  {
    bool started = false;
    std::string error; ///< the copy's error text, "" when none
  };

  /// Copies source name to "install\<destination>" and waits for the worker.
  Outcome Copy(const std::string &sourceName, const std::string &destination, int volume = -1,
               std::optional<uint32_t> crc = std::nullopt)
  {
    CSetupFileItem item;
    item._volume = int8_t(volume);
    Outcome out;
    out.started = setup.StartCopy({u"main.log"}, setup._installFolder + u"\\" + AnsiToWide(destination),
                                  AnsiToWide(sourceName), crc.value_or(0), crc.has_value(), &item);
    // The wait ends as the worker ends (the bound is only a guard).
    setup.WaitForWorkers(60000);
    EXPECT_FALSE(setup.IsCopying());
    setup.StopCopy();
    WString error;
    if (setup.TakeCopyError(error)) out.error = Narrow(error);
    return out;
  }

  int Attempts() const
  {
    int n = 0;
    for (const MessageCapture::Line &line : messages.lines) n += line.text.find("(attempt ") != std::string::npos;
    return n;
  }

  void AddLog()
  {
    auto log = std::make_unique<CSetupLogFileItem>();
    log->_logFileName = u"main.log";
    setup._logs.push_back(std::move(log));
  }

  /// Makes the file list name a file of volume 1, so that volumes are looked for.
  void ListVolumeFiles()
  {
    services.ownResources[u"SETUP_FILE_LIST"] = TestFileList::Build({{"a.pbo", 1, 1}});
  }
};

TEST_F(CopyWorkerTest, PlainFilesAndTheirCrc)
{
  AddLog();
  std::string text = TempFolder::RandomBytes(600000, 3); // three blocks
  dir.Write("source\\data.bin", text);
  dir.Write("source\\empty.txt", "");
  dir.Write("source\\packed.txt.gz", TestGzip::Build("unpacked by zlib's reader"));

  EXPECT_EQ(Copy("data.bin", "sub\\data.bin", -1, Crc(text)).error, "");
  EXPECT_TRUE(dir.Read("install\\sub\\data.bin") == text);
  EXPECT_EQ(setup._bytesCopied, int64_t(text.size()));
  EXPECT_EQ(Copy("empty.txt", "empty.txt", -1, 0u).error, "");
  EXPECT_TRUE(dir.Exists("install\\empty.txt"));
  EXPECT_EQ(Copy("packed.txt.gz", "packed.txt", -1, Crc("unpacked by zlib's reader")).error, "");
  EXPECT_EQ(dir.Read("install\\packed.txt"), "unpacked by zlib's reader");
  EXPECT_EQ(Copy("data.bin", "unchecked.bin").error, ""); // no CRC listed: anything goes
  EXPECT_EQ(Attempts(), 0);

  // The folders and the file are in the item's log.
  std::vector<WString> &lines = setup._logs[0]->_lines;
  EXPECT_NE(std::find(lines.begin(), lines.end(), u"F:" + setup._installFolder + u"\\sub\\data.bin"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), u"D:" + setup._installFolder + u"\\sub"), lines.end());
}

TEST_F(CopyWorkerTest, ACrcThatNeverMatchesIsTriedTenTimes)
{
  std::string text = TempFolder::RandomBytes(300000, 4);
  dir.Write("source\\data.bin", text);
  setup._bytesCopied = 1000;
  Outcome out = Copy("data.bin", "data.bin", -1, Crc(text) ^ 1);
  EXPECT_EQ(out.error, "CRC error in " + Narrow(setup._installFolder) + "\\data.bin");
  EXPECT_EQ(Attempts(), MaxCopyAttempts);
  EXPECT_EQ(setup._bytesCopied, 1000);
}

TEST_F(CopyWorkerTest, AStopDuringACrcFileEndsWithTheCrcText)
{
  std::string text = TempFolder::RandomBytes(300000, 5);
  dir.Write("source\\data.bin", text);
  std::filesystem::create_directories(dir.Native("install"));
  dir.Write("install\\data.bin", "the file from before");
  setup.stopFirst = true;
  Outcome out = Copy("data.bin", "data.bin", -1, Crc(text));
  EXPECT_EQ(out.error, "CRC error in " + Narrow(setup._installFolder) + "\\data.bin");
  EXPECT_EQ(setup._bytesCopied, 0);
  EXPECT_EQ(dir.Read("install\\data.bin"), "the file from before");
}

TEST_F(CopyWorkerTest, StartFailures)
{
  // A missing plain source: a box and the internal-error result.
  Outcome out = Copy("missing.bin", "missing.bin");
  EXPECT_FALSE(out.started);
  ASSERT_EQ(services.boxes.size(), 1u);
  EXPECT_EQ(Narrow(services.boxes[0].text), "Missing " + Narrow(setup._sourceFolder) + "missing.bin");
  EXPECT_EQ(setup._resultCode, CSetupObject::ResultInternalError);

  // Destinations that leave the install folder.
  dir.Write("source\\a.txt", "a");
  for (const char *name : {"..\\escaped.txt", "sub\\..\\..\\escaped.txt", "C:\\escaped.txt", "sub/../../escaped.txt"})
  {
    services.boxes.clear();
    setup._resultCode = 0;
    EXPECT_FALSE(Copy("a.txt", name).started) << name;
    ASSERT_EQ(services.boxes.size(), 1u) << name;
    EXPECT_EQ(Narrow(services.boxes[0].text).rfind("Cannot create ", 0), 0u) << name;
    EXPECT_EQ(setup._resultCode, CSetupObject::ResultError) << name;
  }
  EXPECT_FALSE(dir.Exists("escaped.txt"));

  // No worker thread: the copy does not start and nothing waits.
  services.boxes.clear();
  setup.refuseThread = true;
  EXPECT_FALSE(Copy("a.txt", "a.txt").started);
  EXPECT_FALSE(setup.IsCopying());
  ASSERT_EQ(services.boxes.size(), 1u);
  EXPECT_EQ(Narrow(services.boxes[0].text), "Cannot create Thread.");
  EXPECT_EQ(setup._resultCode, CSetupObject::ResultError);
}

TEST_F(CopyWorkerTest, DamagedPlainGzipIsAReadError)
{
  std::string gz = TestGzip::Build(TempFolder::RandomBytes(100000, 6));
  dir.Write("source\\cut.bin.gz", gz.substr(0, gz.size() / 2));
  EXPECT_EQ(Copy("cut.bin.gz", "cut.bin").error, "Cannot read " + Narrow(setup._sourceFolder) + "cut.bin.gz");
  EXPECT_FALSE(dir.Exists("install\\cut.bin"));
}

TEST_F(CopyWorkerTest, ReadOnlyDestinationIsReplaced)
{
  dir.Write("source\\a.txt", "new");
  std::filesystem::create_directories(dir.Native("install"));
  dir.Write("install\\a.txt", "old");
  std::filesystem::permissions(dir.Native("install\\a.txt"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  EXPECT_EQ(Copy("a.txt", "a.txt", -1, Crc("new")).error, "");
  EXPECT_EQ(dir.Read("install\\a.txt"), "new");
}

TEST_F(CopyWorkerTest, EntriesOfVolumesInTheCarrier)
{
  std::string content = TempFolder::RandomBytes(70000, 7);
  TestBank::Writer first, second;
  first.Add("one.txt", "volume one");
  second.Add("data\\two.bin.gz", TestGzip::Build(content))
    .Add("plain.gz.txt", "not gzip at all")
    .Add("raw.GZ", TestGzip::Build("upper-case ending"));
  TestVolumes::Carrier carrier;
  carrier.own = "the installer's own bytes";
  carrier.volumes = {first.Build(), second.Build()};
  dir.Write("carrier.dat", carrier.Build());
  setup._dataModulePath = AnsiToWide(dir.Path("carrier.dat"));

  EXPECT_EQ(Copy("data\\two.bin.gz", "two.bin", 2, Crc(content)).error, "");
  EXPECT_TRUE(dir.Read("install\\two.bin") == content);
  EXPECT_EQ(Copy("plain.gz.txt", "plain.gz.txt", 2).error, "");
  EXPECT_EQ(dir.Read("install\\plain.gz.txt"), "not gzip at all");
  EXPECT_EQ(Copy("raw.GZ", "raw", 2).error, "");
  EXPECT_EQ(dir.Read("install\\raw"), "upper-case ending");
  EXPECT_EQ(Copy("one.txt", "one.txt", 1, Crc("volume one")).error, "");
  EXPECT_EQ(dir.Read("install\\one.txt"), "volume one");
  // The index was read once, on the first copy.
  int reads = 0;
  for (const MessageCapture::Line &line : messages.lines) reads += line.text.rfind("setup01.bin start=", 0) == 0;
  EXPECT_EQ(reads, 1);

  // A missing entry is a read error naming the volume in the carrier, CRC listed or
  // not: the check of what was written does not replace the truer text.
  std::string place = dir.Path("carrier.dat") + "\\setup02.bin\\absent.txt";
  EXPECT_EQ(Copy("absent.txt", "absent.txt", 2).error, "Cannot read " + place);
  EXPECT_EQ(Copy("absent.txt", "absent.txt", 2, 0x1234u).error, "Cannot read " + place);
  EXPECT_FALSE(dir.Exists("install\\absent.txt"));
  EXPECT_EQ(Narrow(setup._sourcePath), place);
  // A wrong CRC of a volume entry fails at once, without further attempts.
  EXPECT_EQ(Copy("one.txt", "one.txt", 1, 7u).error, "CRC error in " + Narrow(setup._installFolder) + "\\one.txt");
  EXPECT_EQ(Attempts(), 0);
}

TEST_F(CopyWorkerTest, VolumeFilesAndADamagedVolume)
{
  ListVolumeFiles();
  std::string content = TempFolder::RandomBytes(5000, 8);
  TestBank::Writer bank;
  bank.Add("a.pbo", content).Add("b.pbo", "second entry");
  std::string bytes = bank.Build();
  dir.Write("source\\setup01.bin", bytes);
  EXPECT_EQ(Copy("a.pbo", "a.pbo", 1, Crc(content)).error, "");
  EXPECT_TRUE(dir.Read("install\\a.pbo") == content);
  EXPECT_EQ(Narrow(setup.DataFolder()), Narrow(setup._sourceFolder));

  // The volume cut inside the first entry: that entry is a read error; the old file stays.
  dir.Write("source\\setup01.bin", bytes.substr(0, bytes.size() - 2000));
  dir.Write("install\\a.pbo", "old");
  EXPECT_EQ(Copy("a.pbo", "a.pbo", 1).error, "Cannot read " + Narrow(setup._sourceFolder) + "setup01.bin\\a.pbo");
  EXPECT_EQ(dir.Read("install\\a.pbo"), "old");
}

TEST_F(CopyWorkerTest, NoVolumeFileAnywhere)
{
  ListVolumeFiles();
  EXPECT_EQ(Copy("a.pbo", "a.pbo", 1).error, "No data volumes");
  EXPECT_FALSE(dir.Exists("install\\a.pbo"));
}

TEST_F(CopyWorkerTest, ResourcesOfTheInstaller)
{
  services.ownResources[u"README.TXT"] = "from a resource";
  EXPECT_EQ(Copy("readme.txt", "readme.txt", 0, Crc("from a resource")).error, "");
  EXPECT_EQ(dir.Read("install\\readme.txt"), "from a resource");
  char program[1024];
  uint32_t n = Platform::ModuleFileName(nullptr, program, sizeof program);
  EXPECT_EQ(Copy("nothing.txt", "nothing.txt", 0).error, "Cannot read " + std::string(program, n) + "\\nothing.txt");
}

/// A folder in which nothing can be created, root or not: the kernel's sysfs.
WString ReadOnlyFolder()
{
#ifdef _WIN32
  return u"Z:\\sys\\kernel";
#else
  setenv("VEXA_DRIVE_R", "/sys", 1);
  return u"R:\\kernel";
#endif
}

TEST_F(CopyWorkerTest, ADestinationThatCannotBeCreatedIsReportedAsSuch)
{
  // Whatever the source and whether a CRC is listed: the CRC of nothing written must not
  // blame the data.
  TestBank::Writer bank;
  bank.Add("game.exe", "the game");
  TestVolumes::Carrier carrier;
  carrier.volumes = {bank.Build()};
  dir.Write("carrier.dat", carrier.Build());
  setup._dataModulePath = AnsiToWide(dir.Path("carrier.dat"));
  services.modules[setup._dataModulePath][u"README.TXT"] = "from a resource";
  dir.Write("source\\plain.txt", "plain");
  setup._installFolder = ReadOnlyFolder();
  std::string expected = "Cannot create " + Narrow(setup._installFolder) + "\\";
  struct Case
  {
    const char *source;
    int volume;
  } const cases[] = {{"game.exe", 1}, {"readme.txt", 0}, {"plain.txt", -1}};
  for (const Case &c : cases)
    for (bool withCrc : {false, true})
    {
      SCOPED_TRACE(std::string(c.source) + (withCrc ? " with a CRC" : ""));
      Outcome out = Copy(c.source, c.source, c.volume, withCrc ? std::optional<uint32_t>(0x1234u) : std::nullopt);
      EXPECT_TRUE(out.started);
      EXPECT_EQ(out.error, expected + c.source);
    }
#ifndef _WIN32
  unsetenv("VEXA_DRIVE_R");
#endif
}

} // namespace
