// The data module's fixtures in tests/data/setup are what the fixture builder writes.

#include "common/SetupFixtures.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

TEST(SetupFixtures, KeptFilesMatchTheBuilder)
{
  for (const SetupFixtures::File &file : SetupFixtures::All())
  {
    std::ifstream in(std::string(VEXA_TEST_DATA) + "/setup/" + file.name, std::ios::binary);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(kept == file.bytes) << file.name << ": rebuild with setuptool fixtures tests/data/setup";
  }
}
