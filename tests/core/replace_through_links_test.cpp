// A replacing write through a symbolic link writes the file at the end of the link chain
// and leaves every link of the chain as it was; a chain that never ends fails and
// changes nothing.
#ifndef _WIN32

#include "common/WriteReplacing.hpp"
#include "common/TempFolder.hpp"
#include "support/platform/Files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{

bool IsLink(const TempFolder &dir, const std::string &name)
{
  return std::filesystem::is_symlink(dir.Native(name));
}

void Link(const TempFolder &dir, const std::string &link, const std::string &target)
{
  ASSERT_EQ(symlink(target.c_str(), dir.Native(link).c_str()), 0) << link;
}

TEST(ReplaceThroughLinks, ChainsOfRelativeAndAbsoluteLinksWriteTheTarget)
{
  TempFolder dir;
  std::filesystem::create_directories(dir.Native("a"));
  std::filesystem::create_directories(dir.Native("b"));
  dir.Write("b/real.txt", "old");
  Link(dir, "a/model.txt", "../b/mid.txt");                 // relative to a/
  Link(dir, "b/mid.txt", dir.Native("b/last.txt").string()); // absolute
  Link(dir, "b/last.txt", "real.txt");                       // relative to b/
  ASSERT_TRUE(WriteReplacing(dir.Path("a\\model.txt"), "new"));
  EXPECT_EQ(dir.Read("b/real.txt"), "new");
  for (const char *link : {"a/model.txt", "b/mid.txt", "b/last.txt"}) EXPECT_TRUE(IsLink(dir, link)) << link;
  // No temporary file is left, neither beside the link nor beside the target.
  EXPECT_EQ(dir.Entries().size(), 2u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Native("b")), {}), 3);
}

TEST(ReplaceThroughLinks, ADanglingLinkCreatesItsTarget)
{
  TempFolder dir;
  Link(dir, "model.txt", "real.txt");
  ASSERT_TRUE(WriteReplacing(dir.Path("model.txt"), "made"));
  EXPECT_TRUE(IsLink(dir, "model.txt"));
  EXPECT_EQ(dir.Read("real.txt"), "made");
}

TEST(ReplaceThroughLinks, ALoopFailsAndAReadOnlyTargetIsRefused)
{
  TempFolder dir;
  Link(dir, "one.txt", "two.txt");
  Link(dir, "two.txt", "one.txt");
  EXPECT_FALSE(WriteReplacing(dir.Path("one.txt"), "x"));
  EXPECT_TRUE(IsLink(dir, "one.txt"));
  EXPECT_TRUE(IsLink(dir, "two.txt"));
  EXPECT_EQ(dir.Entries().size(), 2u);

  dir.Write("ro.txt", "kept");
  ASSERT_EQ(chmod(dir.Native("ro.txt").c_str(), 0444), 0);
  Link(dir, "ro-link.txt", "ro.txt");
  EXPECT_FALSE(WriteReplacing(dir.Path("ro-link.txt"), "x"));
  EXPECT_EQ(Platform::LastFileError(), Platform::ErrorAccessDenied);
  EXPECT_EQ(dir.Read("ro.txt"), "kept");
  EXPECT_TRUE(IsLink(dir, "ro-link.txt"));
}

} // namespace

#endif
