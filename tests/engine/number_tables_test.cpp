// The standard hash tables of the model code whose keys are a level's numbers (points,
// edges, faces, cells): reading the sources, each names the keyed mixer of numbers
// (NumberHasher). The standard library hashes an integer as itself, and a level can be
// numbered so that its keys share one bucket.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace
{

TEST(NumberTables, EveryStandardTableOfNumbersInTheModelCodeIsKeyed)
{
  namespace fs = std::filesystem;
  const fs::path root = VEXA_SOURCE_DIR;
  if (!fs::exists(root / "Es/Containers/NumberHash.hpp")) GTEST_SKIP() << "the sources are not at " << root.string();
  const std::regex ofNumbers(
    R"(unordered_(multi)?(map|set)<\s*(const\s+)?(std::)?(u?int(8|16|32|64)_t|int|unsigned|long|size_t)\s*[,>])");
  int tables = 0;
  for (const char *folder : {"modellib", "modeltools", "modelscript", "materialhost", "setup"})
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root / folder))
    {
      const std::string extension = entry.path().extension().string();
      if (extension != ".hpp" && extension != ".cpp") continue;
      std::ifstream in(entry.path());
      for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, ofNumbers))
        {
          ++tables;
          EXPECT_NE(line.find("NumberHasher"), std::string::npos)
            << "hashed as the number itself, " << fs::relative(entry.path(), root).generic_string() << ": " << line;
        }
    }
  EXPECT_GE(tables, 4); // (the reading finds them: the hull's thinning and the neighbour table's)
}

} // namespace
