// The read-only attribute on POSIX comes from the mode bits by one rule, whichever way a
// file is looked at: by name, through a folder search, or by opening it for writing.
// A file is read-only when its owner's write bit is clear; the group's and the others'
// bits do not count. The rule holds for root too (no access checks).
#ifndef _WIN32

#include "common/TempFolder.hpp"
#include "support/platform/Files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace
{

struct ModeCase
{
  mode_t mode;
  bool readOnly;
};

const ModeCase ModeCases[] = {
  {0644, false}, {0600, false}, {0200, false}, {0666, false}, {0244, false},
  {0444, true},  {0464, true},  {0446, true},  {0466, true},  {0400, true},  {0000, true},
};

uint32_t SearchedAttributes(const TempFolder &dir, const std::string &name)
{
  Platform::FolderSearch search(dir.Path("*").c_str());
  while (search.Next())
    if (name == search.Name()) return search.Attributes();
  return Platform::InvalidAttributes;
}

TEST(FileAttributes, ReadOnlyIsTheOwnersWriteBitByNameSearchAndWrite)
{
  TempFolder dir;
  for (const ModeCase &c : ModeCases)
  {
    char name[16];
    snprintf(name, sizeof(name), "m%04o.txt", unsigned(c.mode));
    dir.Write(name, "kept");
    ASSERT_EQ(chmod(dir.Native(name).c_str(), c.mode), 0);
    uint32_t expected = c.readOnly ? uint32_t(Platform::AttributeReadOnly) : uint32_t(Platform::AttributeNormal);
    std::string path = dir.Path(name);
    EXPECT_EQ(Platform::FileAttributes(path.c_str()), expected) << name;
    EXPECT_EQ(SearchedAttributes(dir, name), expected) << name;
    // Writing is refused by the same rule.
    Platform::FileHandle h = Platform::OpenFileAppend(path.c_str());
    EXPECT_EQ(h == Platform::InvalidFileHandle, c.readOnly) << name;
    if (h != Platform::InvalidFileHandle) Platform::CloseFile(h);
    else EXPECT_EQ(Platform::LastFileError(), Platform::ErrorAccessDenied) << name;
    h = Platform::OpenFileReplace(path.c_str());
    EXPECT_EQ(h == Platform::InvalidFileHandle, c.readOnly) << name;
    if (h != Platform::InvalidFileHandle) Platform::DiscardFile(h);
  }
}

TEST(FileAttributes, FoldersByTheSameRule)
{
  TempFolder dir;
  std::filesystem::create_directories(dir.Native("open"));
  std::filesystem::create_directories(dir.Native("shut"));
  ASSERT_EQ(chmod(dir.Native("shut").c_str(), 0575), 0);
  const uint32_t folder = Platform::AttributeDirectory;
  const uint32_t readOnlyFolder = Platform::AttributeDirectory | Platform::AttributeReadOnly;
  EXPECT_EQ(Platform::FileAttributes(dir.Path("open").c_str()), folder);
  EXPECT_EQ(SearchedAttributes(dir, "open"), folder);
  EXPECT_EQ(Platform::FileAttributes(dir.Path("shut").c_str()), readOnlyFolder);
  EXPECT_EQ(SearchedAttributes(dir, "shut"), readOnlyFolder);
}

} // namespace

#endif
