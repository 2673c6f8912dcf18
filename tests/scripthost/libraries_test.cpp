// The program's list of command libraries: each library's records belong to it, so a
// record placed in the wrong table or built with another library's builder shows here.

#include "scripthost/program/ScriptLibraries.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

// The library's category, or a sub-category of it ("KvScriptLib::ObjectData::UVSets").
bool BelongsTo(const CommandLibrary &library, const RString &category)
{
  std::string own = library.records._category;
  std::string text = category.Data();
  return text == own || text.rfind(own + "::", 0) == 0;
}

TEST(ScriptLibraries, EveryRecordCarriesTheCategoryOfItsLibrary)
{
  std::set<std::string> names;
  for (const CommandLibrary *library : ScriptLibraries)
  {
    SCOPED_TRACE(library->name);
    EXPECT_TRUE(names.insert(library->name).second);
    EXPECT_FALSE(library->binary.empty() && library->unary.empty() && library->nular.empty());
    for (const BinaryOperatorRecord &record : library->binary)
      EXPECT_TRUE(BelongsTo(*library, record._category)) << record._name;
    for (const UnaryFunctionRecord &record : library->unary)
      EXPECT_TRUE(BelongsTo(*library, record._category)) << record._name;
    for (const NularOperatorRecord &record : library->nular)
      EXPECT_TRUE(BelongsTo(*library, record._category)) << record._name;
  }
}

} // namespace
