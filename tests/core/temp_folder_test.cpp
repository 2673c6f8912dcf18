#include "common/TempFolder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// The child of a "threadsafe" death test runs the test again from its start and ends
// inside the death statement, where no destructor runs. It works in its parent's
// folders, the same one at the same point of the test: what it writes there shows in
// the parent, in that folder only, and goes with the parent's folder.
TEST(TempFolderDeathTest, TheChildWorksInItsParentsFolders)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::vector<std::filesystem::path> roots;
  for (const std::string name : {"first", "second"})
  {
    TempFolder beside;
    TempFolder folder;
    folder.Write("parent.txt", name);
    EXPECT_EXIT(
      {
        folder.Write("child.txt", folder.Read("parent.txt") + " seen by the child");
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "");
    EXPECT_EQ(folder.Read("child.txt"), name + " seen by the child");
    EXPECT_FALSE(beside.Exists("child.txt")) << name;
    roots.push_back(beside.Native(""));
    roots.push_back(folder.Native(""));
  }
  for (const auto &root : roots)
    EXPECT_FALSE(std::filesystem::exists(root)) << root;
}

} // namespace
