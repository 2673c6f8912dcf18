// Drive letters on POSIX: "X:" stands for the folder named by VEXA_DRIVE_X, so that
// paths of the content tree ("p:\ca\house.q3m") open the same files on every platform.
#ifndef _WIN32

#include "common/TempFolder.hpp"
#include "support/platform/Files.hpp"
#include "support/platform/Folders.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

class DriveMap : public ::testing::Test
{
protected:
  // The mapping lives in environment variables of the whole process, so each test sets its own and
  // TearDown clears it for the tests that follow.
  void SetUp() override
  {
    std::filesystem::create_directories(_temp.Native("ca"));
    _temp.Write("ca\\house.txt", "roof");
    // The parent of "ca" is the temporary folder itself, so "p:\ca\house.txt" lands on the file
    // written above.
    setenv("VEXA_DRIVE_P", _temp.Native("ca").parent_path().c_str(), 1);
    // A value inherited from the caller's environment would turn the unmapped drive into a mapped
    // one.
    unsetenv("VEXA_DRIVE_Q");
  }
  void TearDown() override { unsetenv("VEXA_DRIVE_P"); }

  // Folds a failed open into the text "<missing>", so one string comparison covers both outcomes.
  // Only the first 16 bytes are read, enough for the short contents used here.
  static std::string ReadAll(const char *path)
  {
    Platform::FileHandle h = Platform::OpenFileRead(path);
    if (h == Platform::InvalidFileHandle) return "<missing>";
    char buffer[16] = {};
    int32_t n = Platform::ReadFileAt(h, 0, buffer, sizeof(buffer));
    Platform::CloseFile(h);
    return std::string(buffer, n > 0 ? size_t(n) : 0);
  }

  TempFolder _temp;
};

TEST_F(DriveMap, MappedDrivesOpenTheirFolder)
{
  struct Case
  {
    const char *path;
    const char *content;
  } cases[] = {
    {"p:\\ca\\house.txt", "roof"},
    {"P:\\ca\\house.txt", "roof"},
    {"p:/ca/house.txt", "roof"},
    {"p:ca\\house.txt", "roof"}, // no current folder per drive: from the root
    {"q:\\ca\\house.txt", "<missing>"},
    {"p:\\ca\\garden.txt", "<missing>"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ReadAll(c.path), c.content) << c.path;
  // The error code belongs to the latest failed call, so the open is repeated right before it is
  // read.
  EXPECT_EQ(Platform::OpenFileRead("q:\\ca\\house.txt"), Platform::InvalidFileHandle);
  EXPECT_EQ(Platform::LastFileError(), uint32_t(Platform::ErrorFileNotFound));
}

TEST_F(DriveMap, FolderWalksSeeTheMappedDrive)
{
  Platform::FolderSearch search("P:\\ca\\*.txt");
  ASSERT_TRUE(search.Next());
  EXPECT_STREQ(search.Name(), "house.txt");
  EXPECT_FALSE(search.Next());

  Platform::FolderSearch unmapped("q:\\ca\\*.txt");
  EXPECT_FALSE(unmapped.Next());

  std::vector<Platform::FolderItem> items;
  ASSERT_TRUE(Platform::ListFolder("p:\\ca", items));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].name, "house.txt");
  // An unmapped drive is a failure, not an empty list.
  EXPECT_FALSE(Platform::ListFolder("q:\\ca", items));
}

} // namespace

#endif
