// Reading a whole text file for "readTextFile": a size that cannot be read or that no
// text can hold, and a file shorter than its size, fail cleanly; the script cases under
// tests/scripts/preproc drive the command itself.

#include "common/TempFolder.hpp"
#include "scripthost/strings/TextFile.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(ReadTextFile, SizesThatCannotBeReadFail)
{
  TempFolder folder;
  folder.Write("five.txt", std::string("ab\0cd", 5));
  folder.Write("empty.txt", "");
  const struct
  {
    const char *file;
    int64_t size; ///< the size the reader is told
    bool read;
    std::string text;
  } cases[] = {
    {"five.txt", 5, true, "ab"},             // the text ends at the first zero byte
    {"five.txt", 2, true, "ab"},             // a size below the file's: that many bytes
    {"five.txt", -1, false, ""},             // the size could not be read
    {"five.txt", 6, false, ""},              // fewer bytes than the size
    {"five.txt", MaxTextFileSize + 1, false, ""},
    {"five.txt", INT64_C(0x100000005), false, ""}, // 4 GB and more: not cut to 32 bits
    {"empty.txt", 0, true, ""},
    {"empty.txt", 1, false, ""},
  };
  for (const auto &c : cases)
  {
    Platform::FileHandle file = Platform::OpenFileReadSequential(folder.Path(c.file).c_str());
    ASSERT_TRUE(Platform::IsValidFileHandle(file)) << c.file;
    RString text("old");
    EXPECT_EQ(ReadTextFileData(file, c.size, text), c.read) << c.file << " " << c.size;
    if (c.read)
    {
      EXPECT_STREQ(text, c.text.c_str()) << c.file << " " << c.size;
    }
    Platform::CloseFile(file);
  }
}

TEST(ReadTextFile, WholeFilesByName)
{
  TempFolder folder;
  folder.Write("lines.txt", "one\r\ntwo\n");
  RString text;
  ASSERT_TRUE(ReadTextFile(folder.Path("lines.txt").c_str(), text));
  EXPECT_STREQ(text, "one\r\ntwo\n");
  EXPECT_FALSE(ReadTextFile(folder.Path("missing.txt").c_str(), text));
  EXPECT_FALSE(ReadTextFile(folder.Root().c_str(), text)); // a folder
}

} // namespace
