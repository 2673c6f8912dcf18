// Every hash table of the programs whose keys are texts, with the hash it chooses.
//
// Keys that come from files and scripts (entry names of data banks, string-table
// identifiers, variable, macro and config member names, names in model and animation
// files) must use the keyed hash: names can be built to share one bucket of any fixed
// hash. Only tables of the program's own keys (the command tables) choose the fixed
// h * 33 + byte, by name. Each table says which it uses (its HashChoice); the listing
// below holds each table to the choice it should make, checks that its hash is the one
// the choice names, and, reading the sources, that no table of texts is missing from it.
//
// A keyed table's buckets hold their items in an order that changes from process to
// process, and so do the addresses of the texts that the string banks intern (the heap's
// history follows the buckets). A second listing holds every walk over buckets and every
// order by address in the sources, each with what keeps that order out of the program's
// output; reading the sources, no walk or order by address may be missing from it.

#include "El/Evaluator/GameState.hpp"
#include "El/Evaluator/GameVariables.hpp"
#include "El/Evaluator/ScriptNames.hpp"
#include "El/ParamFile/ParamEntryIndex.hpp"
#include "El/QStream/QFBank.hpp"
#include "El/Stringtable/Stringtable.hpp"
#include "Es/Containers/MapStringToClass.hpp"
#include "Es/Containers/NameHash.hpp"
#include "support/preproc/Preproc.hpp"
#include "support/text/StringBank.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <type_traits>
#include <vector>

namespace
{

using HashFunction = uint32_t (*)(const char *);

struct NameTable
{
  const char *what;
  /// Where it is declared, and a piece of its declaration's first line (empty for the
  /// tables of a kind of their own, which the reading of the sources does not look for).
  const char *file;
  const char *declaration;
  TableHash choice; ///< as the table states it
  TableHash expected;
  NameCase mode; ///< of a keyed table
  HashFunction hash;
};

template <class Map>
uint32_t MapHash(const char *text)
{
  if constexpr (std::is_same_v<typename Map::KeyType, Preproc::Name>)
    return Map::KeyHash(Preproc::Name(text)); // the preprocessor's names carry their hash
  else
    return Map::KeyHash(text);
}

uint32_t StdHash(const char *text) { return uint32_t(NameHasher()(text)); }

/// The hash a script name carries (names are interned in lower case).
uint32_t ScriptNameHash(const char *text)
{
  std::string lower = text;
  for (char &c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return ScriptName(lower.c_str()).Hash();
}

template <class Map>
NameTable MapTable(const char *what, const char *file, const char *declaration, TableHash expected, NameCase mode)
{
  return {what, file, declaration, Map::HashChoice, expected, mode, MapHash<Map>};
}

NameTable StdTable(const char *what, const char *file, const char *declaration)
{
  return {what, file, declaration, NameHasher::HashChoice, TableHash::Keyed, NameCase::Exact, StdHash};
}

using PreprocDefines =
  MapStringToClass<Preproc::DefineSymb, AutoArray<Preproc::DefineSymb>, Preproc::NameTraits<Preproc::DefineSymb>>;

const std::vector<NameTable> &Listing()
{
  using enum TableHash;
  static const std::vector<NameTable> tables = {
    MapTable<QFBank::FileTable>("data bank entries", "El/QStream/QFBank.hpp", "MapStringToClass<BankFileInfo", Keyed,
                                NameCase::Exact),
    MapTable<StringtableItems>("string table identifiers", "El/Stringtable/Stringtable.hpp",
                               "MapStringToClass<StringtableItem", Keyed, NameCase::Fold),
    MapTable<RStringBank>("interned texts", "support/text/StringBank.hpp",
                          "MapStringToClass<RString, AutoArray<RString>", Keyed, NameCase::Exact),
    MapTable<RStringBankCI>("interned texts, any case", "support/text/StringBank.hpp",
                            "MapStringToClass<RString, AutoArray<RString>", Keyed, NameCase::Fold),
    MapTable<GameVarTable>("script variables", "El/Evaluator/GameVariables.hpp", "MapStringToClass<GameVariable", Keyed,
                           NameCase::Fold),
    MapTable<Preproc::ParamMap>("macro parameters and arguments", "support/preproc/Preproc.hpp",
                                "MapStringToClass<MacroParam", Keyed, NameCase::Exact),
    MapTable<PreprocDefines>("macros", "support/preproc/Preproc.hpp", "MapStringToClass<DefineSymb", Keyed,
                             NameCase::Exact),
    MapTable<GameState::UnaryTable>("unary commands", "El/Evaluator/GameState.hpp",
                                    "MapStringToClass<UnaryFunctionGroup", Fixed, NameCase::Exact),
    MapTable<GameState::BinaryTable>("binary commands", "El/Evaluator/GameState.hpp",
                                     "MapStringToClass<BinaryOperatorGroup", Fixed, NameCase::Exact),
    MapTable<GameState::NularTable>("nullary commands", "El/Evaluator/GameState.hpp",
                                    "MapStringToClass<NularOperatorRecord", Fixed, NameCase::Exact),
    StdTable("bone names of an animation file", "modellib/tools/RtmImport.cpp", "> slots"),
    StdTable("proxy selections of a level", "modellib/tools/Proxies.hpp", "_slotOfName"),
    StdTable("proxy paths without a free name", "modellib/tools/Proxies.cpp", "> full"),
    StdTable("proxy models by path", "modeltools/ProxyNodes.cpp", "_entries"),
    StdTable("proxies of the groups", "modeltools/ProxyGroups.cpp", "> proxies"),
    StdTable("texts that an array subtraction removes", "El/Evaluator/CoreArrays.cpp", "> _texts"),
    StdTable("keys of the other values that an array subtraction removes", "El/Evaluator/CoreArrays.cpp", "> _keyed"),
    StdTable("the installer's files by name, for their CRCs", "setup/FileQueue.cpp", "> firstOfName"),
    {"config class members", "", "", ParamEntryIndex::HashChoice, Keyed, NameCase::Fold, ParamEntryIndex::Hash},
    {"script names", "", "", ScriptName::HashChoice, Keyed, NameCase::Fold, ScriptNameHash},
  };
  return tables;
}

TEST(NameTables, EachTableHashesAsItsChoiceSays)
{
  // "az" and "c8" share a value of h * 33 + byte; case variants show whether A-Z fold.
  const char *texts[] = {"", "az", "c8", "Data\\Setup.csv", "DATA\\SETUP.CSV", "setup_str_directory_too_long"};
  for (const NameTable &table : Listing())
  {
    SCOPED_TRACE(table.what);
    EXPECT_EQ(table.choice, table.expected);
    for (const char *text : texts)
    {
      uint32_t expected = table.choice == TableHash::Fixed ? MapKeyHash(text) : NameHash(text, table.mode);
      EXPECT_EQ(table.hash(text), expected) << text;
    }
  }
}

struct Declaration
{
  std::string file;
  std::string line;
};

/// Calls `take(file, line)` for every line of code (not a comment line) of the programs'
/// sources below `root`: not the tests', the benchmarks' nor a build's.
template <class Take>
void ForEachSourceLine(const std::filesystem::path &root, Take take)
{
  namespace fs = std::filesystem;
  for (fs::recursive_directory_iterator it(root), end; it != end; ++it)
  {
    std::string relative = fs::relative(it->path(), root).generic_string();
    if (it->is_directory())
    {
      std::string top = relative.substr(0, relative.find('/'));
      if (top == "tests" || top == "bench" || top.rfind("build", 0) == 0 || top[0] == '.')
        it.disable_recursion_pending();
      continue;
    }
    std::string extension = it->path().extension().string();
    if (extension != ".hpp" && extension != ".cpp" && extension != ".h") continue;
    std::ifstream in(it->path());
    for (std::string line; std::getline(in, line);)
    {
      size_t text = line.find_first_not_of(" \t");
      if (text == std::string::npos || line.compare(text, 2, "//") == 0) continue;
      take(relative, line);
    }
  }
}

/// The lines of the programs' sources (not the tests' nor the benchmarks') that declare
/// a table of texts: a name map, or a standard container keyed by std::string or by a
/// C text.
std::vector<Declaration> DeclarationsInTheSources(const std::filesystem::path &root)
{
  const std::regex stdTable(R"(unordered_(multi)?(map|set)<\s*(const\s+)?(std::string|RString|const char\s*\*))");
  const std::regex hashOfText(R"(std::hash<\s*(std::string|RString))");
  std::vector<Declaration> found;
  ForEachSourceLine(root, [&](const std::string &file, const std::string &line) {
    if (file == "Es/Containers/MapStringToClass.hpp") return;
    if (line.find("MapStringToClass<") != std::string::npos || std::regex_search(line, stdTable) ||
        std::regex_search(line, hashOfText))
      found.push_back({file, line});
  });
  return found;
}

TEST(NameTables, TheListingHoldsEveryTableOfTexts)
{
  std::filesystem::path root = VEXA_SOURCE_DIR;
  if (!std::filesystem::exists(root / "Es/Containers/MapStringToClass.hpp"))
    GTEST_SKIP() << "the sources are not at " << root.string();
  std::vector<Declaration> declarations = DeclarationsInTheSources(root);
  std::vector<bool> seen(Listing().size());
  for (const Declaration &declaration : declarations)
  {
    bool listed = false;
    for (size_t i = 0; i < Listing().size(); i++)
    {
      const NameTable &table = Listing()[i];
      if (*table.declaration && declaration.file == table.file &&
          declaration.line.find(table.declaration) != std::string::npos)
      {
        listed = seen[i] = true;
        bool standard = declaration.line.find("unordered_") != std::string::npos;
        EXPECT_TRUE(!standard || declaration.line.find("NameHasher") != std::string::npos)
          << "hashed with std::hash, " << declaration.file << ": " << declaration.line;
      }
    }
    EXPECT_TRUE(listed) << "a table of texts that the listing lacks, " << declaration.file << ": " << declaration.line;
  }
  for (size_t i = 0; i < Listing().size(); i++)
    EXPECT_TRUE(seen[i] || !*Listing()[i].declaration) << "no longer in the sources: " << Listing()[i].what;
}

/// A walk over the buckets of a table (ForEach, GetTable, and the walks that wrap them),
/// or an order by address, and why its order reaches no script, file or listing.
struct Walk
{
  const char *file;
  const char *code; ///< a piece of the line
  const char *why;
};

const std::vector<Walk> &Walks()
{
  static const std::vector<Walk> walks = {
    {"El/Evaluator/GameState.cpp", "table.GetTable(bucket)", "one bucket: the group just added"},
    {"El/Evaluator/GameState.cpp", "vars.ForEach(", "copied variables, set in order of their names"},
    {"El/Evaluator/CoreInfo.cpp", "table.GetTable(b)", "the command tables, of the fixed hash"},
    {"El/Evaluator/GameStateSave.cpp", "_vars.GetTable(b)", "saved variables, sorted by name first"},
    {"El/Evaluator/GameVariables.hpp", "space->_vars.ForEach(", "ForEachVariable: its callers are listed"},
    {"modelscript/LODObjectCommands.cpp", "space->ForEachVariable(", "empties variables: nothing comes out"},
    {"El/Evaluator/ScriptBlock.cpp", "_entries.ForEach(", "releases the cached blocks: nothing comes out"},
    {"El/QStream/QFBank.cpp", "_files.GetTable(b)) byOrder", "placed by the entries' order in the file"},
    {"El/QStream/QFBank.cpp", "_files.ForEach(", "moves each entry's offset: nothing comes out"},
    {"El/QStream/QFBank.cpp", "_files.GetTable(i).Realloc", "trims each bucket: nothing comes out"},
    {"modeltools/ShadowLodGroupMerges.cpp", "_faces.ForEach(p,", "a point's faces, not a table of texts"},
    {"modeltools/ShadowLodGroupMerges.cpp", "_edges.ForEach(p,", "a point's edges, not a table of texts"},
    {"support/text/StringBank.hpp", "Base::ForEach(", "late releases, sorted by text before the report"},
    {"modeltools/ZqTXTImport.cpp", "std::less<const ObjectData *>", "levels looked up, never listed"},
  };
  return walks;
}

/// The lines of the programs' sources that walk buckets or order by address.
std::vector<Declaration> WalksInTheSources(const std::filesystem::path &root)
{
  const std::regex walk(R"((\.|->|Base::)(ForEach|ForEachVariable|GetTable)\()");
  const std::regex byAddress(R"(std::less<[^>]*\*\s*>)");
  std::vector<Declaration> found;
  ForEachSourceLine(root, [&](const std::string &file, const std::string &line) {
    bool candidate = line.find("ForEach") != std::string::npos || line.find("GetTable") != std::string::npos ||
                     line.find("std::less<") != std::string::npos;
    if (candidate && (std::regex_search(line, walk) || std::regex_search(line, byAddress)))
      found.push_back({file, line});
  });
  return found;
}

TEST(NameTables, NoWalkOverBucketsNorOrderByAddressReachesOutput)
{
  std::filesystem::path root = VEXA_SOURCE_DIR;
  if (!std::filesystem::exists(root / "Es/Containers/MapStringToClass.hpp"))
    GTEST_SKIP() << "the sources are not at " << root.string();
  std::vector<bool> seen(Walks().size());
  for (const Declaration &line : WalksInTheSources(root))
  {
    auto listed = std::find_if(Walks().begin(), Walks().end(), [&](const Walk &walk) {
      return line.file == walk.file && line.line.find(walk.code) != std::string::npos;
    });
    EXPECT_TRUE(listed != Walks().end()) << "a walk over buckets or an order by address that the listing lacks (is "
                                         << "its order kept out of every output?), " << line.file << ": " << line.line;
    if (listed != Walks().end()) seen[size_t(listed - Walks().begin())] = true;
  }
  for (size_t i = 0; i < Walks().size(); i++)
    EXPECT_TRUE(seen[i]) << "no longer in the sources: " << Walks()[i].file << ": " << Walks()[i].code;
}

} // namespace
