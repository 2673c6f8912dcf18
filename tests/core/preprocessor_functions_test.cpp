// The default source of config file texts: whole files from disk or from a bank, and
// files that exist but cannot be read whole, which fail instead of giving a short text.

#include "El/QStream/PreprocessorFunctions.hpp"
#include "El/QStream/QFBank.hpp"
#include "El/QStream/QOStream.hpp"
#include "common/BankWriter.hpp"
#include "common/FaultyFileServer.hpp"
#include "common/MessageCapture.hpp"
#include "common/TempFolder.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Checks GPreprocessorFunctions by comparing the exact bytes it writes to a stream, its return
// value and, for failures, the messages it reports. Each test builds its input in a TempFolder and
// captures messages; two tests then install a FaultyServer through a ServerScope, so that opening
// or reading breaks at a chosen point. The bank tests share a fixture that writes one bank file
// with a packed, a stored and an undecodable entry. The last test also fills the global bank list
// and empties it again by hand.
std::string Written(const QOStrStream &out)
{
  return std::string(out.Str(), size_t(out.GetLength()));
}

/// Ten thousand bytes of text lines with carriage returns: three copy blocks.
std::string TenThousandBytes()
{
  std::string text;
  // The number in each line makes the blocks differ, so one lost, repeated or swapped shows in a
  // comparison.
  for (int i = 0; text.size() < 10000; i++) text += "line " + std::to_string(i) + "\r\n";
  // Cuts the last line short so that the size is exact: blocks of 4096, 4096 and 1808 bytes.
  text.resize(10000);
  return text;
}

TEST(PreprocessorFunctions, ReadsWholeFilesUnchanged)
{
  TempFolder dir;
  const std::string text = TenThousandBytes();
  dir.Write("config.cpp", text);
  QOStrStream out;
  EXPECT_TRUE(GPreprocessorFunctions->ReadFile(out, dir.Path("config.cpp").c_str(), nullptr));
  EXPECT_EQ(Written(out), text);
}

TEST(PreprocessorFunctions, MissingFileWritesNothing)
{
  TempFolder dir;
  QOStrStream out;
  // Text already in the stream shows that a failed read neither clears nor adds to it.
  out << "kept";
  MessageCapture capture;
  EXPECT_FALSE(GPreprocessorFunctions->ReadFile(out, dir.Path("missing.cpp").c_str(), nullptr));
  EXPECT_EQ(Written(out), "kept");
  // A missing file is a silent failure; one that exists but cannot be opened is reported, as the
  // next test shows.
  EXPECT_TRUE(capture.lines.empty());
}

TEST(PreprocessorFunctions, FileThatCannotBeOpenedIsAFailure)
{
  TempFolder dir;
  dir.Write("config.cpp", "class A {};");
  // The existence test opens the file; the read that follows cannot.
  FaultyServer server;
  server.readOpensLeft = 1;
  ServerScope scope(&server);
  MessageCapture capture;
  QOStrStream out;
  EXPECT_FALSE(GPreprocessorFunctions->ReadFile(out, dir.Path("config.cpp").c_str(), nullptr));
  EXPECT_EQ(out.GetLength(), 0);
  EXPECT_EQ(capture.Joined(), "Cannot read file " + dir.Path("config.cpp") + "\n");
}

TEST(PreprocessorFunctions, ReadErrorInTheMiddleIsAFailure)
{
  TempFolder dir;
  dir.Write("config.cpp", TenThousandBytes());
  FaultyServer server;
  // The first 4096 bytes arrive and the next read fails, which gives the "after 4096 of 10000 B"
  // in the message.
  server.failReadsFrom = 4096;
  ServerScope scope(&server);
  MessageCapture capture;
  QOStrStream out;
  EXPECT_FALSE(GPreprocessorFunctions->ReadFile(out, dir.Path("config.cpp").c_str(), nullptr));
  EXPECT_EQ(capture.Joined(), "Read error in file " + dir.Path("config.cpp") + " after 4096 of 10000 B\n");
}

class PreprocessorBankTest : public ::testing::Test
{
protected:
  MessageCapture quiet; ///< messages of tests that do not look at them
  TempFolder dir;
  QFBank bank;

  void SetUp() override
  {
    TestBank::Writer w;
    w.Add("config.cpp", TenThousandBytes(), TestBank::Packed);
    w.Add("stored.cpp", "class B {};");
    TestBank::Entry broken;
    broken.name = "broken.cpp";
    broken.content = "class C {};";
    broken.method = TestBank::Packed;
    // The literal is split because "c" is a hex digit and would be taken into the \xFF escape. One
    // byte and 11 characters make the 12.
    broken.data = std::string("\xFF" "class C {};", 12); // no checksum
    broken.unpackedSize = 8;
    w.entries.push_back(broken);
    ASSERT_TRUE(w.WriteFile(dir.Native("bank.vbk").string()));
    // The bank is only named here, not loaded; the first lookup in a test loads it.
    bank.SetName(dir.Path("bank.vbk").c_str());
    bank.SetPrefix("cfg\\");
    bank.SetError(false);
  }
};

TEST_F(PreprocessorBankTest, ReadsEntries)
{
  MessageCapture capture;
  QOStrStream out;
  EXPECT_TRUE(GPreprocessorFunctions->ReadFromBank(out, bank, "Config.cpp", nullptr));
  EXPECT_EQ(Written(out), TenThousandBytes());
  QOStrStream stored;
  EXPECT_TRUE(GPreprocessorFunctions->ReadFromBank(stored, bank, "stored.cpp", nullptr));
  EXPECT_EQ(Written(stored), "class B {};");
  QOStrStream missing;
  EXPECT_FALSE(GPreprocessorFunctions->ReadFromBank(missing, bank, "missing.cpp", nullptr));
  EXPECT_EQ(missing.GetLength(), 0);
}

TEST_F(PreprocessorBankTest, EntryThatCannotBeDecodedIsAFailure)
{
  MessageCapture capture;
  QOStrStream out;
  EXPECT_FALSE(GPreprocessorFunctions->ReadFromBank(out, bank, "broken.cpp", nullptr));
  EXPECT_EQ(out.GetLength(), 0);
  // Searched for, not compared whole, because the capture also covers the loading of the bank.
  EXPECT_NE(capture.Joined().find("Error decoding broken.cpp from cfg\\\nCannot read file broken.cpp\n"),
            std::string::npos)
    << capture.Joined();
}

TEST_F(PreprocessorBankTest, ReadFileFindsBankEntriesByPrefix)
{
  // The fixture's own bank is not in GFileBanks, so a search by prefix needs this second one on
  // the same file.
  GFileBanks.Append().SetName(dir.Path("bank.vbk").c_str());
  GFileBanks[0].SetPrefix("cfg\\");
  GFileBanks[0].SetError(false);
  GFileBanksInUse = true;
  QOStrStream out;
  EXPECT_TRUE(GPreprocessorFunctions->ReadFile(out, "cfg\\stored.cpp", nullptr));
  EXPECT_EQ(Written(out), "class B {};");
  // The fixture has no TearDown, so the globals are reset here. The checks above are EXPECT, which
  // do not return early and skip this.
  GFileBanksInUse = false;
  GFileBanks.Clear();
}

} // namespace
