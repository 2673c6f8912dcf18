// A replacing write replaces a file whole, refuses a folder and a read-only file, and
// writes into a name that is not a file (a pipe, a device) in place, never renaming over
// it. A copy to a new name refuses a name that exists.

#include "common/WriteReplacing.hpp"
#include "common/TempFolder.hpp"
#include "support/platform/Files.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{

TEST(ReplacingWrites, AFileIsReplacedWholeAndNoTemporaryStays)
{
  TempFolder dir;
  dir.Write("model.txt", "old content, longer than the new");
  ASSERT_TRUE(WriteReplacing(dir.Path("model.txt"), "new"));
  EXPECT_EQ(dir.Read("model.txt"), "new");
  ASSERT_TRUE(WriteReplacing(dir.Path("made.txt"), "made"));
  EXPECT_EQ(dir.Read("made.txt"), "made");
  EXPECT_EQ(dir.Entries().size(), 2u);
}

TEST(ReplacingWrites, AFolderAndAReadOnlyFileAreRefusedAndKept)
{
  TempFolder dir;
  std::filesystem::create_directories(dir.Native("folder"));
  dir.Write("ro.txt", "kept");
  ASSERT_TRUE(Platform::SetFileReadOnly(dir.Path("ro.txt").c_str(), true));
  for (const char *name : {"folder", "ro.txt"})
  {
    EXPECT_FALSE(WriteReplacing(dir.Path(name), "x")) << name;
    EXPECT_EQ(Platform::LastFileError(), Platform::ErrorAccessDenied) << name;
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir.Native("folder")));
  EXPECT_EQ(dir.Read("ro.txt"), "kept");
  EXPECT_EQ(dir.Entries().size(), 2u);
}

TEST(ReplacingWrites, ACopyNeverReplacesAndLeavesNoTemporary)
{
  TempFolder dir;
  dir.Write("source.txt", "copied");
  dir.Write("there.txt", "kept");
  ASSERT_TRUE(Platform::CopyFileNoReplace(dir.Path("source.txt").c_str(), dir.Path("copy.txt").c_str()));
  EXPECT_EQ(dir.Read("copy.txt"), "copied");
  EXPECT_FALSE(Platform::CopyFileNoReplace(dir.Path("source.txt").c_str(), dir.Path("there.txt").c_str()));
  EXPECT_EQ(Platform::LastFileError(), Platform::ErrorFileExists);
  EXPECT_EQ(dir.Read("there.txt"), "kept");
  // A read-only source gives a read-only copy.
  ASSERT_TRUE(Platform::SetFileReadOnly(dir.Path("source.txt").c_str(), true));
  ASSERT_TRUE(Platform::CopyFileNoReplace(dir.Path("source.txt").c_str(), dir.Path("ro-copy.txt").c_str()));
  EXPECT_EQ(dir.Read("ro-copy.txt"), "copied");
  EXPECT_NE(Platform::FileAttributes(dir.Path("ro-copy.txt").c_str()) & Platform::AttributeReadOnly, 0u);
  EXPECT_EQ(dir.Entries().size(), 4u);
}

std::set<std::string> EntriesOf(const std::filesystem::path &folder)
{
  std::set<std::string> names;
  for (auto &entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

std::string ReadNative(const std::filesystem::path &path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A name that leaves no room for the temporary's usual suffix (an entry of 255 bytes, a
// path as long as the system takes) is written, replaced and copied to all the same, by
// a shorter temporary in its folder, which does not stay.
TEST(ReplacingWrites, TheLongestNamesAreWrittenReplacedAndCopied)
{
  TempFolder dir;
  struct Case
  {
    std::filesystem::path folder; // the system's form
    std::string name, copy;
  };
  std::vector<Case> cases;
#ifdef _WIN32
  // The ANSI calls take paths of fewer than MAX_PATH (260) characters: an entry of 255
  // fits only into the root of a drive.
  std::string tag = std::to_string(GetCurrentProcessId());
  cases.push_back({dir.Root().substr(0, 3), tag + std::string(251 - tag.size(), 'n') + ".q3m",
                   tag + std::string(251 - tag.size(), 'c') + ".q3m"});
#else
  cases.push_back({dir.Native(""), std::string(251, 'n') + ".q3m", std::string(251, 'c') + ".q3m"});
  // A path one byte short of PATH_MAX, in folders of 200-byte names.
  std::filesystem::path deep = dir.Native("");
  while (deep.native().size() + 201 + 60 < PATH_MAX) deep /= std::string(200, 'd');
  std::filesystem::create_directories(deep);
  std::string last(PATH_MAX - 1 - deep.native().size() - 1, 'p');
  cases.push_back({deep, last, last.substr(1)});
#endif
  for (const Case &c : cases)
  {
    std::string folder = TempFolder::Backslashes(c.folder.string());
    if (folder.back() != '\\') folder += '\\';
    std::string name = folder + c.name, copy = folder + c.copy;
    std::set<std::string> before = EntriesOf(c.folder);
    EXPECT_TRUE(WriteReplacing(name, "first")) << name.size() << ": " << Platform::LastFileError();
    EXPECT_TRUE(WriteReplacing(name, "second")) << name.size() << ": " << Platform::LastFileError();
    EXPECT_EQ(ReadNative(c.folder / c.name), "second") << name.size();
    EXPECT_TRUE(Platform::CopyFileNoReplace(name.c_str(), copy.c_str())) << copy.size();
    EXPECT_EQ(ReadNative(c.folder / c.copy), "second") << copy.size();
    std::set<std::string> after = EntriesOf(c.folder);
    Platform::RemoveFile(name.c_str());
    Platform::RemoveFile(copy.c_str());
    before.insert({c.name, c.copy});
    EXPECT_EQ(after, before) << name.size();
  }
}

#ifndef _WIN32

TEST(ReplacingWrites, APipeIsWrittenInPlace)
{
  TempFolder dir;
  ASSERT_EQ(mkfifo(dir.Native("pipe").c_str(), 0644), 0);
  // The reading end, open before the write (so that the writer's open does not wait), gets
  // what fits in the pipe; a pipe renamed over would leave it nothing.
  int reader = open(dir.Native("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string bytes(3000, 'm');
  EXPECT_TRUE(WriteReplacing(dir.Path("pipe"), bytes));
  std::string got;
  char buffer[256];
  for (ssize_t n; (n = read(reader, buffer, sizeof(buffer))) > 0;) got.append(buffer, size_t(n));
  close(reader);
  EXPECT_TRUE(got == bytes) << got.size() << " of " << bytes.size() << " bytes arrived";
  struct stat st;
  ASSERT_EQ(lstat(dir.Native("pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(dir.Entries().size(), 1u);
}

TEST(ReplacingWrites, ADeviceIsWrittenInPlace)
{
  // Writing to the null device changes nothing; renaming over it would replace it.
  ASSERT_TRUE(WriteReplacing("/dev/null", "into the device"));
  struct stat st;
  ASSERT_EQ(lstat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  // A device is no new name for a copy.
  TempFolder dir;
  dir.Write("source.txt", "copied");
  EXPECT_FALSE(Platform::CopyFileNoReplace(dir.Path("source.txt").c_str(), "/dev/null"));
  EXPECT_EQ(Platform::LastFileError(), Platform::ErrorFileExists);
  ASSERT_EQ(lstat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

#else

TEST(ReplacingWrites, DeviceNamesAreWrittenInPlace)
{
  TempFolder dir;
  for (std::string name : {std::string("NUL"), std::string("nul.txt"), std::string("\\\\.\\NUL"), dir.Path("NUL")})
    EXPECT_TRUE(WriteReplacing(name, "into the device")) << name;
  EXPECT_TRUE(dir.Entries().empty());
}

TEST(ReplacingWrites, ANamedPipeIsWrittenInPlace)
{
  std::string name = "\\\\.\\pipe\\vexa-replace-" + std::to_string(GetCurrentProcessId());
  HANDLE server = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                                   nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  std::string got;
  std::thread reader([&] {
    ConnectNamedPipe(server, nullptr); // returns at once when the writer came first
    char buffer[256];
    DWORD n = 0;
    while (ReadFile(server, buffer, sizeof(buffer), &n, nullptr) && n > 0) got.append(buffer, n);
  });
  std::string bytes(100000, 'm');
  bool written = WriteReplacing(name, bytes);
  reader.join();
  CloseHandle(server);
  EXPECT_TRUE(written);
  EXPECT_TRUE(got == bytes) << got.size() << " of " << bytes.size() << " bytes arrived";
}

#endif

} // namespace
