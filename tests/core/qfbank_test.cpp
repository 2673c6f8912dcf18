// Data banks made by the test bank writer: lookups, plain files in place of entries,
// damaged banks, encoded directories and entries, and bank-aware file opening.

#include "El/QStream/QFBank.hpp"
#include "El/QStream/QOStream.hpp"
#include "common/AllocationCeiling.hpp"
#include "common/BankWriter.hpp"
#include "common/MessageCapture.hpp"
#include "common/TempFolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>

namespace
{

/// Runs a test inside its temporary folder, so that banks and their prefixes can be
/// relative paths (a prefix never has a drive letter).
class BankTest : public ::testing::Test
{
protected:
  MessageCapture quiet; ///< messages of tests that do not look at them
  TempFolder dir;
  std::filesystem::path previous = std::filesystem::current_path();

  // The member previous is set when the fixture is constructed, before this changes the folder.
  void SetUp() override { std::filesystem::current_path(dir.Native("")); }
  void TearDown() override
  {
    // The banks go first, which lets go of their files. The working folder is put back last,
    // before the destruction of dir, since some systems cannot remove a folder that is in use as
    // the current one.
    GFileBanks.Clear();
    GBankEncryptions.Clear();
    GFileBanksInUse = false;
    GPlainFilesOverride = true;
    std::filesystem::current_path(previous);
  }

  /// Writes a file on disk, making its folders.
  void WriteDisk(const std::string &relative, const std::string &bytes)
  {
    std::filesystem::create_directories(dir.Native(relative).parent_path());
    dir.Write(relative, bytes);
  }

  /// Registers a bank file under a prefix, ready to load.
  QFBank &AddBank(const char *file, const char *prefix)
  {
    // Nothing is read yet. A test calls Load when it checks the loading itself; otherwise the
    // first OpenEntry or bank-aware opening loads the bank.
    QFBank &bank = GFileBanks.Append();
    bank.SetName(file);
    bank.SetPrefix(prefix);
    bank.SetError(false);
    return bank;
  }

  static std::string ReadAll(IFileBuffer *content)
  {
    std::string out(size_t(content->GetSize()), '\0');
    // The count read is not checked: after a short read the rest of the string keeps its zeros,
    // and the comparison in the test fails.
    content->Read(out.data(), 0, int32_t(out.size()));
    return out;
  }
  static std::string ReadAll(QIStream &in)
  {
    std::string out;
    // The character is kept as an int so that the negative value at the end of the stream stays
    // apart from the byte values.
    for (int c; (c = in.Get()) >= 0;) out += char(c);
    return out;
  }
};

TestBank::Writer ThreeEntries()
{
  // Many tests rely on these exact names, sizes and their order. The first name has capitals and a
  // "/" on purpose, to show that the bank turns it into data\readme.txt. The packed entry is 3000
  // equal bytes and a tail of 24, and the last entry has no data at all.
  TestBank::Writer w;
  w.Add("Data/Readme.txt", "read me\r\n")
    .Add("data\\sub\\packed.txt", std::string(3000, 'x') + "tail of the packed entry", TestBank::Packed)
    .Add("empty.bin", "");
  return w;
}

TEST_F(BankTest, EntriesAreFoundByNameInAnyCaseWithBackslashes)
{
  ASSERT_TRUE(ThreeEntries().WriteFile("bank.vbk"));
  QFBank &bank = AddBank("bank.vbk", "pak\\");
  MessageCapture capture;
  // Loaded explicitly while messages are captured, so that the check further down can expect the
  // load message alone.
  ASSERT_TRUE(bank.Load());
  EXPECT_EQ(bank.GetEntryCount(), 3);
  EXPECT_TRUE(bank.FileExists("Data\\Readme.txt"));
  EXPECT_TRUE(bank.FileExists("DATA\\SUB\\PACKED.TXT"));
  // Names are stored with "\": a "/" in the question does not match.
  EXPECT_FALSE(bank.FileExists("data/readme.txt"));
  EXPECT_FALSE(bank.FileExists("readme.txt"));

  Ref<IFileBuffer> plain = bank.OpenEntry("data\\README.txt");
  ASSERT_TRUE(plain);
  EXPECT_EQ(ReadAll(plain.GetRef()), "read me\r\n");
  Ref<IFileBuffer> packed = bank.OpenEntry("Data\\Sub\\Packed.txt");
  ASSERT_TRUE(packed);
  EXPECT_EQ(ReadAll(packed.GetRef()), std::string(3000, 'x') + "tail of the packed entry");
  Ref<IFileBuffer> empty = bank.OpenEntry("empty.bin");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->GetSize(), 0);
  // One line in all: the lookups after Load neither load the bank again nor report the names they
  // do not find.
  EXPECT_EQ(capture.Joined(), "Load bank bank.vbk\n");

  // Through the bank-aware stream, by path below the prefix, in any case.
  GFileBanksInUse = true;
  QIFStreamB in;
  in.Open("PAK\\data\\readme.TXT");
  EXPECT_FALSE(in.Fail());
  // The stream gives the bank that served it, which proves that the text did not come from disk.
  EXPECT_EQ(in.GetBank(), &bank);
  EXPECT_EQ(ReadAll(in), "read me\r\n");
  // FileExist takes the whole path with the prefix, while the bank's own FileExists above takes
  // the name below it.
  EXPECT_TRUE(FileExist("pak\\data\\sub\\packed.txt"));
}

TEST_F(BankTest, WindowsOnEntries)
{
  ASSERT_TRUE(ThreeEntries().WriteFile("bank.vbk"));
  QFBank &bank = AddBank("bank.vbk", "pak\\");
  // Start and size count unpacked bytes. "read me\r\n" has 9, so start 5 with QFileRest leaves the
  // 4 bytes "me\r\n". In the packed entry, 6 bytes from 2998 take the last two of the 3000 "x" and
  // then "tail". A start of 50 lies past the end and gives empty content, not a failure.
  struct Case
  {
    const char *name;
    uint32_t start, size;
    std::string expected;
  } cases[] = {
    {"data\\readme.txt", 5, 2, "me"},
    {"data\\readme.txt", 5, QFileRest, "me\r\n"},
    {"data\\readme.txt", 50, QFileRest, ""},
    {"data\\sub\\packed.txt", 2998, 6, "xxtail"},
  };
  for (const Case &c : cases)
  {
    Ref<IFileBuffer> content = bank.OpenEntry(c.name, c.start, c.size);
    ASSERT_TRUE(content) << c.name;
    EXPECT_EQ(ReadAll(content.GetRef()), c.expected) << c.name << " " << c.start;
  }
}

TEST_F(BankTest, PlainFileTakesAnEntrysPlace)
{
  ASSERT_TRUE(ThreeEntries().WriteFile("bank.vbk"));
  WriteDisk("pak/Data/readme.txt", "newer text");
  // Has no entry in the bank, so the scan must not add one for it.
  WriteDisk("pak/data/notinbank.txt", "plain only");
  QFBank &bank = AddBank("bank.vbk", "pak\\");
  MessageCapture capture;
  ASSERT_TRUE(bank.Load());
  // Both lines come from Load: it scans the folder of the prefix for plain files. The entry is
  // named as in the bank's table, in lower case, though the folder on disk is "Data".
  EXPECT_EQ(capture.Joined(), "Load bank bank.vbk\nPlain file version of data\\readme.txt used\n");
  EXPECT_TRUE(bank.PlainFilesUsed());
  // Load only sets this mark on the entry; the plain file itself is opened at each OpenEntry.
  EXPECT_TRUE(bank.FindEntry("data\\readme.txt")->loadFromPlain);
  EXPECT_FALSE(bank.FileExists("data\\notinbank.txt"));
  // The plain file is opened by the name as asked.
  EXPECT_EQ(ReadAll(bank.OpenEntry("Data\\readme.txt").GetRef()), "newer text");

  // When the plain file cannot be opened any more, the stored data serves.
  std::filesystem::remove(dir.Native("pak/Data/readme.txt"));
  EXPECT_EQ(ReadAll(bank.OpenEntry("data\\readme.txt").GetRef()), "read me\r\n");
}

TEST_F(BankTest, NoPlainFileScanWhenOverrideIsOff)
{
  ASSERT_TRUE(ThreeEntries().WriteFile("bank.vbk"));
  WriteDisk("pak/data/readme.txt", "newer text");
  // Must be set before Load, which is where the scan for plain files takes place. TearDown turns
  // it on again.
  GPlainFilesOverride = false;
  QFBank &bank = AddBank("bank.vbk", "pak\\");
  ASSERT_TRUE(bank.Load());
  EXPECT_FALSE(bank.PlainFilesUsed());
  EXPECT_EQ(ReadAll(bank.OpenEntry("data\\readme.txt").GetRef()), "read me\r\n");
}

TEST_F(BankTest, PlainFileScanStopsAtItsDepthLimit)
{
  TestBank::Writer w;
  std::string deep;
  // The loop runs MaxPlainFileDepth + 2 times, so the file lies below more folders than the limit
  // allows; a limit of 3 would give 5 folders.
  for (int i = 0; i <= QFBank::MaxPlainFileDepth + 1; i++) deep += "d\\";
  w.Add(deep + "f.txt", "bank");
  // A second entry near the top shows that the limit only stops the descent: plain files above it
  // are still found.
  w.Add("d\\f.txt", "bank");
  ASSERT_TRUE(w.WriteFile("bank.vbk"));
  WriteDisk("pak/" + deep + "f.txt", "disk");
  WriteDisk("pak/d/f.txt", "disk");
  QFBank &bank = AddBank("bank.vbk", "pak\\");
  MessageCapture capture;
  ASSERT_TRUE(bank.Load());
  EXPECT_TRUE(bank.FindEntry("d\\f.txt")->loadFromPlain);
  // The file is there on disk, but the scan never reached it, so the entry keeps its stored data.
  EXPECT_FALSE(bank.FindEntry((deep + "f.txt").c_str())->loadFromPlain);
  EXPECT_NE(capture.Joined().find("nested too deeply"), std::string::npos) << capture.Joined();
}

TEST_F(BankTest, TruncatedBankStillListsItsEntries)
{
  TestBank::Writer w = ThreeEntries();
  // The cut falls inside the packed data. The empty entry after it adds no bytes, and 3024 bytes
  // packed at no more than 9 to 1 need at least 336, so more than 100 are there to lose.
  w.truncateBy = 100;
  std::string bytes = w.Build();
  ASSERT_TRUE(TestBank::Writer::WriteBytes("cut.vbk", bytes));
  QFBank &bank = AddBank("cut.vbk", "pak\\");
  MessageCapture capture;
  // A bank that is too short still loads, because the directory at its start is whole; the missing
  // bytes only matter when an entry is opened.
  ASSERT_TRUE(bank.Load());
  EXPECT_EQ(bank.GetEntryCount(), 3);
  int64_t expected = int64_t(bytes.size()) + 100;
  EXPECT_EQ(capture.Joined(), "Load bank cut.vbk\nData file too short 'cut.vbk'. Expected " + std::to_string(expected) +
                                " B, got " + std::to_string(bytes.size()) + " B\n");
  // The stored entry lies before the cut; the packed one is cut and cannot be decoded.
  EXPECT_EQ(ReadAll(bank.OpenEntry("data\\readme.txt").GetRef()), "read me\r\n");
  // Drops the messages of loading, so that the searches below see only those of the failed
  // opening.
  capture.lines.clear();
  EXPECT_FALSE(bank.OpenEntry("data\\sub\\packed.txt"));
  EXPECT_NE(capture.Joined().find("Data file read error (data\\sub\\packed.txt, cut.vbk)."), std::string::npos);
  EXPECT_NE(capture.Joined().find("Error decoding data\\sub\\packed.txt from pak\\"), std::string::npos);
}

TEST_F(BankTest, TerminatorOnlyBankStartsItsDataAt21)
{
  ASSERT_TRUE(TestBank::Writer().WriteFile("none.vbk"));
  QFBank &bank = AddBank("none.vbk", "pak\\");
  ASSERT_TRUE(bank.Load());
  EXPECT_EQ(bank.GetEntryCount(), 0);
  // An entry in the directory takes its name, a zero byte and 20 bytes of fields. The terminator
  // has an empty name: 0 + 1 + 20 = 21.
  EXPECT_EQ(bank.GetDataStart(), 21);
}

TEST_F(BankTest, EmptyFileIsAnEmptyBank)
{
  ASSERT_TRUE(TestBank::Writer::WriteBytes("zero.vbk", ""));
  QFBank &bank = AddBank("zero.vbk", "pak\\");
  // A file of no bytes has not even a terminator, yet it counts as a bank without entries and not
  // as an error. Its data start is therefore 0 and not 21.
  ASSERT_TRUE(bank.Load());
  EXPECT_EQ(bank.GetEntryCount(), 0);
  EXPECT_EQ(bank.GetDataStart(), 0);
}

TEST_F(BankTest, HeaderPropertiesAndOffsets)
{
  TestBank::Writer w;
  w.header = true;
  // The second text is 77 characters longer than the 1023 that are kept. Those 77 must still be
  // passed over, or the directory after them would be read from the wrong place.
  w.properties = {{"prefix", "data"}, {"version", std::string(1100, 'v')}};
  w.Add("a.txt", "first").Add("b.txt", "second");
  ASSERT_TRUE(w.WriteFile("head.vbk"));
  QFBank &bank = AddBank("head.vbk", "pak\\");
  ASSERT_TRUE(bank.Load());
  EXPECT_EQ(std::string(bank.GetProperty("prefix")), "data");
  // Property texts keep 1023 characters; the rest is skipped up to the terminator.
  EXPECT_EQ(std::string(bank.GetProperty("version")), std::string(1023, 'v'));
  // Header entry (21), properties, their terminator (1), two entries and the directory
  // terminator: the first entry's data follows right after.
  int64_t dirEnd = 21 + (7 + 5) + (8 + 1101) + 1 + (6 + 20) * 2 + 21;
  // Names and texts count with their zero bytes: "prefix" 7 and "data" 5, "version" 8 and its text
  // 1101. The sum is 21 + 12 + 1109 + 1 + 52 + 21 = 1216.
  EXPECT_EQ(bank.GetDataStart(), dirEnd);
  EXPECT_EQ(bank.FindEntry("a.txt")->startOffset, dirEnd);
  // Offsets are not stored but add up from the data sizes: "first" has 5 bytes, so this entry
  // starts at 1221.
  EXPECT_EQ(bank.FindEntry("b.txt")->startOffset, dirEnd + 5);
  EXPECT_EQ(ReadAll(bank.OpenEntry("b.txt").GetRef()), "second");
}

/// Encoding of the tests: every byte XOR 0x5A.
class XorHandler : public IBankEncryption
{
public:
  bool Decode(char *destination, int32_t size, QIStream &in) override
  {
    for (int32_t i = 0; i < size; i++)
    {
      int c = in.Get();
      // Input that ends early fails the whole decoding, so a partly filled destination is not
      // taken for content.
      if (c < 0) return false;
      destination[i] = char(c ^ 0x5A);
    }
    return true;
  }
};

// XOR with the same value undoes itself, so the writer encodes with the very operation that the
// handler decodes with.
std::string XorText(const std::string &s)
{
  std::string out = s;
  for (char &c : out) c = char(c ^ 0x5A);
  return out;
}

TestBank::Writer XorBank()
{
  TestBank::Writer w;
  w.header = true;
  // The property stays readable, since the bank needs it to choose the handler before it can
  // decode the directory.
  w.properties = {{"encryption", "XorTest"}};
  w.encodeDirectory = XorText;
  w.encodeEntry = XorText;
  // Only the entry marked Encoded passes through encodeEntry; the other one is stored as it is,
  // although the directory that lists both is encoded.
  w.Add("plain.txt", "stored as is").Add("secret.txt", "hidden words", TestBank::Encoded);
  return w;
}

TEST_F(BankTest, EncodedDirectoryAndEntries)
{
  ASSERT_TRUE(XorBank().WriteFile("xor.vbk"));
  // Registered before Load, which already needs the handler for the directory. The name differs in
  // case from the "XorTest" in the bank, so the lookup must ignore case.
  GBankEncryptions.Add({"xortest", [](int) -> IBankEncryption * { return new XorHandler; }});
  QFBank &bank = AddBank("xor.vbk", "pak\\");
  ASSERT_TRUE(bank.Load());
  EXPECT_EQ(bank.GetEntryCount(), 2);
  EXPECT_EQ(ReadAll(bank.OpenEntry("plain.txt").GetRef()), "stored as is");
  EXPECT_EQ(ReadAll(bank.OpenEntry("secret.txt").GetRef()), "hidden words");
}

TEST_F(BankTest, UnknownEncryptionLeavesTheDirectoryEmpty)
{
  ASSERT_TRUE(XorBank().WriteFile("xor.vbk"));
  QFBank &bank = AddBank("xor.vbk", "pak\\");
  MessageCapture capture;
  // Without a handler the bank still counts as loaded; the unreadable directory shows only as no
  // entries and a message.
  ASSERT_TRUE(bank.Load());
  EXPECT_EQ(bank.GetEntryCount(), 0);
  EXPECT_NE(capture.Joined().find("Unknown encryption XorTest"), std::string::npos) << capture.Joined();
}

TEST_F(BankTest, UnknownPackingMethod)
{
  TestBank::Writer w;
  w.Add("odd.bin", "1234", 0x12345678);
  ASSERT_TRUE(w.WriteFile("odd.vbk"));
  QFBank &bank = AddBank("odd.vbk", "pak\\");
  MessageCapture capture;
  EXPECT_FALSE(bank.OpenEntry("odd.bin"));
  // OpenEntry loads the bank itself, so the first line is the load message and the second the
  // failure. ASSERT keeps the index below within the list.
  ASSERT_EQ(capture.lines.size(), 2u);
  EXPECT_EQ(capture.lines[1].kind, "failure");
  EXPECT_NE(capture.lines[1].text.find(") : Unknown compression manager"), std::string::npos);
}

TEST_F(BankTest, BanksThatCannotLoad)
{
  MessageCapture capture;
  QFBank &missing = AddBank("missing.vbk", "a\\");
  EXPECT_FALSE(missing.Load());
  EXPECT_TRUE(missing.IsError());
  // A bank in error does not try again: the messages checked next show one attempt only.
  EXPECT_FALSE(missing.FileExists("x"));
  EXPECT_EQ(capture.Joined(), "Load bank missing.vbk\nError opening bank missing.vbk\n");

  ASSERT_TRUE(ThreeEntries().WriteFile("bank.vbk"));
  capture.lines.clear();
  QFBank &unlocked = AddBank("bank.vbk", "b\\");
  // Only a locked bank may be opened. The refusal comes before the file is touched, so there is no
  // "Load bank" line.
  unlocked.SetLocked(false);
  EXPECT_FALSE(unlocked.Load());
  EXPECT_EQ(capture.Joined(), "Cannot open bank b\\ that is not locked\n");

  // A directory check that refuses the bank fails it for good.
  QFBank &refused = AddBank("bank.vbk", "c\\");
  // The check returns true to accept the bank. Three entries are not more than 5, so this one
  // refuses it.
  refused.SetDirectoryCheck([](QFBank &bank, RefCount *) { return bank.GetEntryCount() > 5; }, nullptr);
  EXPECT_FALSE(refused.Load());
  EXPECT_TRUE(refused.IsError());
  // After a refusal none of the entries that were read may remain visible.
  EXPECT_EQ(refused.GetEntryCount(), 0);
}

TEST_F(BankTest, FindBankByPrefix)
{
  // None of these files exist: the search looks at prefixes only and must not need to load a bank.
  // The order matters, since "data\" and "DATA\" are equal without case and the first one
  // registered has to win.
  AddBank("one.vbk", "data\\");
  AddBank("two.vbk", "data\\sub\\");
  AddBank("same.vbk", "DATA\\");
  AddBank("none.vbk", "");
  struct Case
  {
    const char *path;
    const char *bank; ///< null: none
  } cases[] = {
    {"data\\sub\\x", "two.vbk"}, {"Data\\Sub\\x", "two.vbk"}, {"data\\other", "one.vbk"}, {"c:\\data\\x", nullptr},
    {"dat", nullptr},           {"", nullptr},               {"other\\x", nullptr},
  };
  // The longest prefix wins, so data\sub\x goes to two.vbk though one.vbk matches and comes first.
  // A prefix must match whole and from the start of the path, which rules out "dat" and
  // "c:\data\x". The empty prefix of none.vbk matches nothing, or "other\x" would find it.
  for (const Case &c : cases)
  {
    QFBank *bank = FindBankByPrefix(c.path);
    if (!c.bank) EXPECT_EQ(bank, nullptr) << c.path;
    else
    {
      ASSERT_NE(bank, nullptr) << c.path;
      EXPECT_EQ(std::string(bank->GetName()), c.bank) << c.path;
    }
  }
}

TEST_F(BankTest, BankAwareOpeningFallsBackToDisk)
{
  ASSERT_TRUE(ThreeEntries().WriteFile("bank.vbk"));
  WriteDisk("pak/ondisk.txt", "from disk");
  AddBank("bank.vbk", "pak\\");
  GFileBanksInUse = true;
  MessageCapture capture;
  QIFStreamB in;
  in.Open("pak\\ondisk.txt");
  EXPECT_FALSE(in.Fail());
  // No bank means that the stream was opened from disk, although the path lies below the bank's
  // prefix.
  EXPECT_EQ(in.GetBank(), nullptr);
  EXPECT_EQ(ReadAll(in), "from disk");
  EXPECT_NE(capture.Joined().find("File pak\\ondisk.txt not in bank\n"), std::string::npos);
  EXPECT_TRUE(FileExist("pak\\ondisk.txt"));

  // Without plain-file overrides, a bank's prefix answers for everything below it.
  GPlainFilesOverride = false;
  QIFStreamB strict;
  strict.Open("pak\\ondisk.txt");
  EXPECT_TRUE(strict.Fail());
  EXPECT_FALSE(FileExist("pak\\ondisk.txt"));

  // Banks not in use: only the disk counts.
  GFileBanksInUse = false;
  EXPECT_FALSE(FileExist("pak\\data\\readme.txt"));
  EXPECT_TRUE(FileExist("pak\\ondisk.txt"));
}

TEST_F(BankTest, AccessCheckRefusesTheBank)
{
  ASSERT_TRUE(ThreeEntries().WriteFile("bank.vbk"));
  AddBank("bank.vbk", "pak\\");
  GFileBanksInUse = true;
  MessageCapture capture;
  // The check is asked about the bank as a whole and gets no file name.
  auto refuse = [](const QFBank &) { return false; };
  EXPECT_FALSE(FileExist("pak\\data\\readme.txt", refuse));
  EXPECT_FALSE(FileExist("pak\\nothing.txt", refuse));
  // The same path succeeds with a check that accepts, so the refusal above came from the check and
  // not from a missing entry.
  EXPECT_TRUE(FileExist("pak\\data\\readme.txt", [](const QFBank &) { return true; }));
  EXPECT_NE(capture.Joined().find("FileExist pak\\nothing.txt: access denied\n"), std::string::npos);
  // Only the refusal for the name that is not in the bank is reported; the one for an existing
  // entry just returns false.
  EXPECT_EQ(capture.Joined().find("FileExist pak\\data\\readme.txt"), std::string::npos);
}

TEST_F(BankTest, BankLogHearsEveryOpenedName)
{
  struct Log : IBankLog
  {
    std::string names;
    void FileOpened(const char *name) override { names += std::string(name) + ";"; }
  };
  ASSERT_TRUE(ThreeEntries().WriteFile("bank.vbk"));
  QFBank &bank = AddBank("bank.vbk", "pak\\");
  Ref<Log> log = new Log;
  bank.SetBankLog(log.GetRef());
  bank.OpenEntry("Data\\Readme.txt");
  // The log is told of the name before it is known whether the entry exists, and in the case the
  // caller used.
  bank.OpenEntry("missing");
  EXPECT_EQ(log->names, "Data\\Readme.txt;missing;");
}

// Sizes and counts in a damaged directory are checked against the file before anything
// is allocated or read.
TEST_F(BankTest, SizesFromTheFileAreChecked)
{
  TestBank::Writer w;
  TestBank::Entry huge;
  huge.name = "huge.bin";
  huge.content = "tiny";
  huge.method = TestBank::Packed;
  huge.unpackedSize = 0x7FFFFFF0; // far more than 9 bytes per byte read
  w.entries.push_back(huge);
  TestBank::Entry negative = huge;
  negative.name = "negative.bin";
  // As a signed 32-bit number this is -2147483648, so a check against an upper limit alone would
  // let it through.
  negative.unpackedSize = 0x80000000u;
  w.entries.push_back(negative);
  TestBank::Entry beyond;
  beyond.name = "beyond.bin";
  beyond.content = "abc";
  beyond.method = TestBank::Packed;
  // Split for the same reason as any hex escape before "a", "b" or "c": they are hex digits and
  // would join it.
  beyond.data = std::string("\xFF" "abc", 4);
  // Alone nearly 4 GB. The end of the data has to be added up in 64 bits; in 32 it would wrap
  // round to a small number and seem to fit the file.
  beyond.dataSize = 0xFFFFFFF0u;
  w.entries.push_back(beyond);
  ASSERT_TRUE(w.WriteFile("damaged.vbk"));

  QFBank &bank = AddBank("damaged.vbk", "pak\\");
  MessageCapture capture;
  ASSERT_TRUE(bank.Load());
  // Only the first digits are compared, because the rest depends on how many bytes the writer
  // packs the other entries into.
  EXPECT_NE(capture.Joined().find("Data file too short 'damaged.vbk'. Expected 4294967"), std::string::npos)
    << capture.Joined();
  capture.lines.clear();
  EXPECT_FALSE(bank.OpenEntry("huge.bin"));
  EXPECT_FALSE(bank.OpenEntry("negative.bin"));
  // There is no read error here: the stored bytes of both entries are in the file, and only their
  // claimed unpacked sizes are refused.
  EXPECT_EQ(capture.Joined(), "Error decoding huge.bin from pak\\\nError decoding negative.bin from pak\\\n");
  capture.lines.clear();
  EXPECT_FALSE(bank.OpenEntry("beyond.bin"));
  EXPECT_NE(capture.Joined().find("Data file read error (beyond.bin, damaged.vbk)."), std::string::npos);

  // An encoded directory whose stored size passes the end of the file.
  TestBank::Writer x = XorBank();
  std::string xbytes = x.Build();
  // The first "XorTest" is the value of the property. Skipping its 7 characters and zero byte,
  // then the one byte that ends the properties, leads to the sizes of the encoded directory.
  size_t sizes = xbytes.find("XorTest") + 8 + 1;
  xbytes[sizes + 4] = char(0x7F); // stored size low byte: beyond the file
  // The top byte of the same little-endian number, which makes the stored size at least
  // 0x10000000, over 268 million bytes.
  xbytes[sizes + 7] = char(0x10);
  ASSERT_TRUE(TestBank::Writer::WriteBytes("xor.vbk", xbytes));
  GBankEncryptions.Add({"xortest", [](int) -> IBankEncryption * { return new XorHandler; }});
  QFBank &encoded = AddBank("xor.vbk", "x\\");
  capture.lines.clear();
  ASSERT_TRUE(encoded.Load());
  EXPECT_EQ(encoded.GetEntryCount(), 0);
  EXPECT_NE(capture.Joined().find("Bad directory in bank xor.vbk"), std::string::npos) << capture.Joined();
}

// An entry may claim any data size and any unpacked size at once; what it may unpack to
// is bounded by the bytes really in the file. Opening such an entry fails with no block
// bigger than the bank file.
TEST_F(BankTest, UnpackedSizeIsBoundedByTheBytesThere)
{
  GBankEncryptions.Add({"xortest", [](int) -> IBankEncryption * { return new XorHandler; }});
  struct Case
  {
    const char *what;
    uint32_t method;
    uint32_t unpacked;
    uint32_t dataSize;
    std::string data;
  };
  // The directory takes 2 + 20 bytes for "e" and 21 for the terminator, 43 in all. In the last
  // case the 4 bytes are really there and could give at most 4 * 9 = 36, so 37 must be refused.
  const Case cases[] = {
    // 56 bytes in all: directory 43, data 13.
    {"2 GB claimed as data and as unpacked size", TestBank::Packed, 0x7FFFFFFF, 0x7FFFFFFF, std::string(13, 'd')},
    {"4 GB of data, 2 GB unpacked", TestBank::Packed, 0x7FFFFFF0, 0xFFFFFFF0, "tiny"},
    {"encoded, both claimed", TestBank::Encoded, 0x7FFFFFFF, 0x7FFFFFFF, "tiny"},
    {"claims data, has none", TestBank::Packed, 100, 100, ""},
    {"one byte more than 9 per byte there", TestBank::Packed, 37, 4, "tiny"},
  };
  const std::string shortRead = "Data file read error (e, claims.vbk).\n";
  for (const Case &c : cases)
  {
    TestBank::Writer w;
    TestBank::Entry e;
    e.name = "e";
    e.method = c.method;
    e.unpackedSize = c.unpacked;
    e.dataSize = c.dataSize;
    e.data = c.data;
    w.entries.push_back(e);
    std::string bytes = w.Build();
    // The bank of the previous case is dropped first, because the file it has open is about to be
    // written again.
    GFileBanks.Clear();
    ASSERT_TRUE(TestBank::Writer::WriteBytes("claims.vbk", bytes));
    QFBank &bank = AddBank("claims.vbk", "b\\");
    ASSERT_TRUE(bank.Load()) << c.what;
    // Set up after Load, so the messages of loading, among them the one about a file that is too
    // short, stay out of the comparison.
    MessageCapture capture;
    AllocationCeiling ceiling(bytes.size());
    EXPECT_FALSE(bank.OpenEntry("e")) << c.what;
    // The read error comes first and only when the entry claims more data than there is. The last
    // case claims exactly its 4 bytes and gets the decoding error alone.
    std::string expected = c.dataSize > c.data.size() ? shortRead : "";
    EXPECT_EQ(capture.Joined(), expected + "Error decoding e from b\\\n") << c.what;
    EXPECT_LE(AllocationCeiling::Largest(), bytes.size()) << c.what;
  }
}

// Random and damaged banks load or fail with a report, never crash (the sanitizers
// watch every read), and never take a block of more than the coders can make of the
// whole file.
TEST_F(BankTest, DamagedBanksNeverCrash)
{
  // A fixed seed gives the same 300 banks on each run, so a failing round can be repeated.
  std::mt19937 rng(99);
  std::string good = ThreeEntries().Build();
  std::string encodedGood = XorBank().Build();
  GBankEncryptions.Add({"xortest", [](int) -> IBankEncryption * { return new XorHandler; }});
  const char *names[] = {"data\\readme.txt", "data\\sub\\packed.txt", "empty.bin", "plain.txt", "secret.txt"};
  MessageCapture capture;
  for (int round = 0; round < 300; round++)
  {
    // Of the 300 rounds, 160 damage the plain bank, 80 the encoded one, and the 60 with round % 5
    // == 4 replace the bytes altogether.
    std::string bytes = round % 3 == 2 ? encodedGood : good;
    if (round % 5 == 4)
    {
      bytes.resize(rng() % 200);
      for (char &c : bytes) c = char(rng());
    }
    else
    {
      // Changes 1 to 6 places. The XOR value runs from 1 to 255 and is never 0, so each step
      // really changes its byte. One bank in four is then also cut at a random length, which may
      // be 0.
      for (int flips = 1 + rng() % 6; flips > 0; flips--) bytes[rng() % bytes.size()] ^= char(1 + rng() % 255);
      if (rng() % 4 == 0) bytes.resize(rng() % bytes.size());
    }
    GFileBanks.Clear(); // lets go of the previous round's file
    ASSERT_TRUE(TestBank::Writer::WriteBytes("fuzz.vbk", bytes));
    // The largest block allowed grows with the file, but MaxPiece is the least, so that small or
    // empty files do not set a limit below one ordinary piece.
    AllocationCeiling ceiling(std::max<size_t>(FileBufferMemory::MaxPiece, bytes.size() * QFBank::MaxEncodedExpansion));
    QFBank &bank = AddBank("fuzz.vbk", "f\\");
    // The result is not checked, since both outcomes are right for a damaged bank. The entries are
    // asked for in either case, to cover opening after a failed load.
    bank.Load();
    for (const char *name : names)
    {
      Ref<IFileBuffer> content = bank.OpenEntry(name);
      // Reading to the end matters as much as opening: it touches each byte of the size that the
      // content claims.
      if (content) ReadAll(content.GetRef());
    }
  }
}

} // namespace

namespace
{

// Both lists run in parallel: contents[i] belongs to names[i].
struct Listed
{
  std::vector<std::string> names;
  std::vector<std::string> contents;
};

void ListEntry(const RString &name, const BankFileInfo &, QFBank &bank, void *context)
{
  auto *listed = static_cast<Listed *>(context);
  listed->names.push_back(name.Data());
  QIFStreamB in;
  // Opens the entry by name in the bank being walked, so the listing also proves that entries can
  // be read during the walk.
  in.OpenFromBank(&bank, name);
  QOStrStream out;
  CopyStream(in, out);
  listed->contents.push_back(std::string(out.Str(), size_t(out.GetLength())));
}

Listed ListBank(QFBank &bank)
{
  Listed listed;
  bank.ForEachFile(ListEntry, &listed);
  // The walk goes in table order; sort for comparison.
  std::vector<std::pair<std::string, std::string>> pairs;
  // Name and content are joined before sorting, or the two lists would lose their common order.
  for (size_t i = 0; i < listed.names.size(); i++) pairs.emplace_back(listed.names[i], listed.contents[i]);
  std::sort(pairs.begin(), pairs.end());
  Listed sorted;
  for (auto &[n, c] : pairs)
  {
    sorted.names.push_back(n);
    sorted.contents.push_back(c);
  }
  return sorted;
}

} // namespace

TEST_F(BankTest, BanksOnAByteRangeOfAFile)
{
  std::string bank = ThreeEntries().Build();
  // "program bytes" is 13 characters long, the start passed to Open below. The trailer must stay
  // outside the bank.
  ASSERT_TRUE(TestBank::Writer::WriteBytes("carrier.bin", "program bytes" + bank + "trailer"));
  QFBank range;
  ASSERT_TRUE(range.Open("carrier.bin", 0, 0, 13, int64_t(bank.size())));
  Listed listed = ListBank(range);
  EXPECT_EQ(listed.names, (std::vector<std::string>{"data\\readme.txt", "data\\sub\\packed.txt", "empty.bin"}));
  EXPECT_EQ(listed.contents,
            (std::vector<std::string>{"read me\r\n", std::string(3000, 'x') + "tail of the packed entry", ""}));
  // Closed first, because the same object opens another file next.
  range.Close();

  // Size 0: the rest of the file.
  ASSERT_TRUE(TestBank::Writer::WriteBytes("tail.bin", "xyz" + bank));
  ASSERT_TRUE(range.Open("tail.bin", 0, 0, 3, 0));
  EXPECT_EQ(ListBank(range).names.size(), 3u);

  MessageCapture messages;
  QFBank bad;
  EXPECT_FALSE(bad.Open("missing.bin", 0, 0, 0, 0));
  // The trailer has 7 bytes, so 8 more than the bank's size ends one byte past the file.
  EXPECT_FALSE(bad.Open("carrier.bin", 0, 0, 13, int64_t(bank.size()) + 8));
  EXPECT_FALSE(bad.Open("carrier.bin", 0, 0, -1, 4));
  EXPECT_EQ(messages.Joined(), "Load bank missing.bin\nCannot open file 'missing.bin'\n"
                               "Load bank carrier.bin\nError opening bank carrier.bin\n"
                               "Load bank carrier.bin\nError opening bank carrier.bin\n");
  // Walking a bank that failed to open is allowed and lists nothing.
  Listed none = ListBank(bad);
  EXPECT_TRUE(none.names.empty());
}

TEST_F(BankTest, BanksInMemoryAreNeitherCopiedNorFreed)
{
  std::string bank = ThreeEntries().Build();
  Ref<IFileBuffer> memory = new FileBufferFromMemory(bank.data(), int32_t(bank.size()));
  // The same address proves that the buffer points into the string, which therefore has to outlive
  // the buffer and the bank opened on it.
  EXPECT_EQ(memory->GetData(), bank.data());
  EXPECT_EQ(memory->GetSize(), int64_t(bank.size()));
  QFBank inMemory;
  ASSERT_TRUE(inMemory.OpenFromBuffer(memory.GetRef()));
  EXPECT_EQ(std::string(inMemory.GetName()), "");
  EXPECT_EQ(std::string(inMemory.GetPrefix()), "");
  Listed listed = ListBank(inMemory);
  // ListBank sorts by name, which puts data\sub\packed.txt second.
  EXPECT_EQ(listed.contents[1], std::string(3000, 'x') + "tail of the packed entry");
  inMemory.Close();

  // A window read through the content's pieces, and reads past its end.
  QIStreamDataSource in;
  in.AttachBuffer(new FileBufferSub(memory.GetRef(), 3, 4));
  EXPECT_EQ(ReadAll(in), bank.substr(3, 4));
  char byte = 0;
  // Position size is the first one past the end; reading there returns a count of 0.
  EXPECT_EQ(memory->Read(&byte, int64_t(bank.size()), 1), 0);
  EXPECT_FALSE(inMemory.OpenFromBuffer(nullptr));
  // Neither no buffer at all nor one that stands for an error may pass for an empty bank, although
  // a file of no bytes does.
  EXPECT_FALSE(inMemory.OpenFromBuffer(new FileBufferError));
}

TEST_F(BankTest, CopyStreamCopiesEverythingInBlocks)
{
  // Three blocks of 4096 and a rest of 17 bytes, so both full blocks and a short last one are
  // copied.
  std::string data = TempFolder::RandomBytes(3 * 4096 + 17);
  QIStrStream in(data.data(), int32_t(data.size()));
  QOStrStream out;
  CopyStream(in, out);
  EXPECT_EQ(std::string(out.Str(), size_t(out.GetLength())), data);
}
