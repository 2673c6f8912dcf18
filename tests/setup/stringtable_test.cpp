// String tables: the comma-separated format, priorities, registered texts, references
// and the small format function; files loaded through the preprocessor.

#include "El/QStream/QIStream.hpp"
#include "El/Stringtable/Stringtable.hpp"
#include "El/QStream/FileBuffer.hpp"
#include "El/QStream/QFBank.hpp"
#include "common/BankWriter.hpp"
#include "common/MessageCapture.hpp"
#include "common/TempFolder.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace
{

// Exercises string tables from reading to lookup. Tests feed table text through Add, or write
// files and load them by name, from a bank or through a parser hook, and then compare the texts
// found and the exact messages reported. The tables and GLanguage are global, so each test sets
// the language before it reads a table, because reading picks the column, and TearDown clears
// both. The file tests add a temporary working directory on top of this.
class StringtableTest : public ::testing::Test
{
protected:
  MessageCapture messages;

  void TearDown() override
  {
    ClearStringtables();
    GLanguage = RString();
  }

  /// Reads a table file's text straight into a table (no preprocessor).
  static void Add(const char *table, const std::string &csv, float priority = 0, bool clear = false)
  {
    QIStrStream in(csv.data(), int32_t(csv.size()));
    AddStringtable(table, in, priority, clear, false);
  }
};

// One round of reading and lookup: csv is read with language selected, name is looked up, and both
// the text and the complete message output must match.
struct CsvCase
{
  const char *what;
  std::string csv;
  const char *language;
  const char *name;
  std::string text;
  const char *messages; ///< every message, one a line
};

TEST_F(StringtableTest, CsvCases)
{
  // Czech is the second text column, so "A,one,jedna,eins" gives "jedna". Many rows below are
  // shorter than this header, and a column they do not reach reads as empty.
  const std::string head = "LANGUAGE,English,Czech,German\n";
  // Some rows test two rules at once. In "LANGUAGE,English,,Czech" the empty field ends the list
  // of languages, so Czech is unsupported and the first column, "one", is used with a message. For
  // duplicates the message quotes the later spelling, "a", while the text kept is that of the
  // earlier "A".
  const CsvCase cases[] = {
    {"language chosen ignoring case", head + "A,one,jedna,eins\n", "czech", "A", "jedna", ""},
    {"identifier looked up in any case", head + "Abc,one,jedna\n", "English", "aBC", "one", ""},
    {"quoted comma and doubled quotes", head + "A,\"x, \"\"y\"\"\",z\n", "English", "A", "x, \"y\"", ""},
    {"quoted field over a line end", head + "A,\"two\nlines\",z\n", "English", "A", "two\nlines", ""},
    {"text after a closing quote dropped", head + "A,\"ab\"cd,jedna\n", "Czech", "A", "jedna", ""},
    {"same, in the field read", head + "A,\"ab\"cd,jedna\n", "English", "A", "ab", ""},
    {"leading blanks dropped, trailing kept", head + "A,\t  one  ,x\n", "English", "A", "one  ", ""},
    {"short line reads empty", head + "A,one\n", "German", "A", "", ""},
    {"line end of a short line is not a field", head + "A,one\nB,x,y,z\n", "German", "B", "z", ""},
    {"CR LF line ends", "LANGUAGE,English\r\nA,one\r\nB,two\r\n", "English", "B", "two", ""},
    {"CR line ends", "LANGUAGE,English\rA,one\rB,two\r", "English", "B", "two", ""},
    {"no line end at the end", head + "A,one", "English", "A", "one", ""},
    {"lines before the header ignored", "A,early\n\nnotes\n" + head + "B,late\n", "English", "A", StringtableMissing,
     "String A not found\n"},
    {"header ends at an empty field", "LANGUAGE,English,,Czech\nA,one,two,three\n", "Czech", "A", "one",
     "Unsupported language Czech in stringtable\n"},
    {"second LANGUAGE line is data", head + "LANGUAGE,again\n", "English", "LANGUAGE", "again", ""},
    {"COMMENT and empty identifiers ignored", head + "comment,x\n,y\nA,one\n", "English", "COMMENT", StringtableMissing,
     "String COMMENT not found\n"},
    {"unknown language reads the first column", head + "A,one,jedna\n", "klingon", "A", "one",
     "Unsupported language klingon in stringtable\n"},
    {"duplicates keep the first text", head + "A,one\na,two\n", "English", "A", "one", "Item a listed twice\n"},
    {"empty text is a text", head + "A,,jedna\n", "English", "A", "", ""},
    {"no header: nothing read", "A,one\n", "English", "A", StringtableMissing, "String A not found\n"},
    {"unclosed quote runs to the end", head + "A,\"open, text\n", "English", "A", "open, text\n", ""},
  };
  for (const CsvCase &c : cases)
  {
    SCOPED_TRACE(c.what);
    messages.lines.clear();
    GLanguage = c.language;
    Add("global", c.csv);
    EXPECT_EQ(std::string(LookupString(c.name)), c.text);
    EXPECT_EQ(messages.Joined(), c.messages);
    // Needed inside the loop because Add does not clear by default. A leftover "A" would win over
    // the next case's text and add a "listed twice" message.
    ClearStringtables();
  }
}

TEST_F(StringtableTest, LongFieldsKeepTheirFirst4095Bytes)
{
  GLanguage = "Czech";
  std::string text(5000, 'x');
  // Cycling through the alphabet makes a shifted piece of the text differ from the expected one;
  // 5000 equal letters would hide such a slip.
  for (size_t i = 0; i < text.size(); i++) text[i] = char('a' + i % 26);
  // With Czech selected the overlong English field is only skipped. It must be consumed to its
  // real end, quoted or not, or the remainder would be taken for the next column.
  Add("global", "LANGUAGE,English,Czech\nA," + text + ",short\nB,\"" + text + "\",after\n");
  EXPECT_EQ(std::string(LookupString("A")), "short");
  EXPECT_EQ(std::string(LookupString("B")), "after");
  GLanguage = "English";
  Add("global", "LANGUAGE,English,Czech\nC," + text + ",short\nD,\"" + text + "\"\n");
  // The rest of the field is dropped without a message, as the empty message check at the end
  // confirms.
  std::string kept = text.substr(0, StringtableMaxField);
  // Comparing inside EXPECT_TRUE keeps a failure from printing thousands of characters.
  EXPECT_TRUE(std::string(LookupString("C")) == kept);
  EXPECT_TRUE(std::string(LookupString("D")) == kept);
  EXPECT_EQ(messages.Joined(), "");
}

TEST_F(StringtableTest, PrioritiesOrderTheTables)
{
  GLanguage = "English";
  // A larger number is searched first, and equal numbers keep the order of adding. "A" therefore
  // comes from high and not high2, both at 5, and "B" from middle at 3 before low at 1.
  Add("low", "LANGUAGE,English\nA,from low\nB,only low\n", 1);
  Add("high", "LANGUAGE,English\nA,from high\n", 5);
  Add("middle", "LANGUAGE,English\nA,from middle\nB,from middle\n", 3);
  Add("high2", "LANGUAGE,English\nA,from second high\n", 5);
  // Receives the name of the table that supplied the text and is emptied when nothing is found.
  RString table;
  EXPECT_EQ(std::string(LookupStringWithTable("A", table)), "from high");
  EXPECT_EQ(std::string(table), "high");
  EXPECT_EQ(std::string(LookupStringWithTable("B", table)), "from middle");
  // Table names ignore case, so this removes "high" and the next table at priority 5 takes over.
  RemoveStringtable("HIGH");
  EXPECT_EQ(std::string(LookupString("A")), "from second high");
  // Unlike LookupString, a failed try gives an empty text and reports nothing.
  EXPECT_EQ(std::string(TryLookupString("nothing")), "");
  EXPECT_EQ(std::string(LookupStringWithTable("nothing", table)), "");
  EXPECT_EQ(std::string(table), "");
  EXPECT_EQ(messages.Joined(), "");

  // The same table again: adds, or replaces with clear; another priority is a fault.
  Add("Low", "LANGUAGE,English\nC,added\n", 1);
  EXPECT_EQ(std::string(LookupString("B")), "from middle");
  EXPECT_EQ(std::string(TryLookupString("C")), "added");
  // Priority 2 conflicts with the 1 given when the table was made. The assertion is reported, yet
  // the call goes on: the old rows are cleared and D is read.
  Add("low", "LANGUAGE,English\nD,alone\n", 2, true);
  EXPECT_EQ(messages.Joined(),
            "..\\..\\El\\Stringtable\\stringtable(237) : Assertion failed 'table.GetPriority() == priority'\n");
  EXPECT_EQ(std::string(TryLookupString("C")), "");
  EXPECT_EQ(std::string(TryLookupString("D")), "alone");
}

TEST_F(StringtableTest, RegisteredTextsAndReferences)
{
  GLanguage = "English";
  // Registering needs the "global" table; without it the result is -1 and no id is used up, so the
  // next registration still gets 0.
  EXPECT_EQ(RegisterString("A"), -1);
  Add("global", "LANGUAGE,English\nA,first\nB,second\n");
  EXPECT_EQ(RegisterString("a"), 0);
  EXPECT_EQ(RegisterString("A"), 1); // twice: two identifiers
  // An unknown identifier still takes an id. Its stored text is "Missing string Z", and the
  // message comes at registration, not when id 2 is looked up.
  EXPECT_EQ(RegisterString("Z"), 2);
  Add("global", "LANGUAGE,English\nA,changed\n", 0, true);
  EXPECT_EQ(std::string(LookupStringById(0)), "first"); // as it was when registered
  EXPECT_EQ(std::string(LookupStringById(2)), "Missing string Z");
  EXPECT_EQ(std::string(LookupStringById(3)), StringtableUnregistered);
  EXPECT_EQ(std::string(LookupStringById(-1)), StringtableUnregistered);

  // Starts with a value so that the plain-text call below can be seen to empty it.
  RString table = "stale";
  // A leading @ marks a reference, which is looked up in the current table and so gives "changed",
  // while id 0 keeps "first". Text without the mark comes back as it is.
  EXPECT_EQ(std::string(ResolveReference("@A")), "changed");
  EXPECT_EQ(std::string(ResolveReference("A")), "A");
  EXPECT_EQ(std::string(ResolveReferenceWithTable("@a", table)), "changed");
  EXPECT_EQ(std::string(table), "global");
  EXPECT_EQ(std::string(ResolveReferenceWithTable("plain", table)), "plain");
  EXPECT_EQ(std::string(table), "");
  EXPECT_EQ(messages.Joined(), "Cannot register string A - global stringtable not found\n"
                               "Cannot register unknown string Z\n"
                               "String id 3 is not registered\n"
                               "String id -1 is not registered\n");
}

TEST_F(StringtableTest, FormatLocalized)
{
  GLanguage = "English";
  Add("global", "LANGUAGE,English\nFMT,%s of %s (100%%)\nWHO,the installer\n");
  struct Case
  {
    // The first argument is the format and the others fill its %s places in order. The flag tells
    // whether the text is an identifier to look up (true) or used literally (false).
    std::vector<LocalizedArgument> arguments;
    const char *result;
  };
  // FMT shows %% turning into a single %. Leaving out the third argument empties its place, hence
  // the two spaces in "part of  (100%)". In "%d%" the unknown letter stays, both percent signs
  // vanish and "x" is not used.
  const Case cases[] = {
    {{{"FMT", true}, {"part", false}, {"WHO", true}}, "part of the installer (100%)"},
    {{{"FMT", true}, {"part", false}}, "part of  (100%)"},
    {{{"%d%", false}, {"x", false}}, "d"},
    {{{"plain", false}}, "plain"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(std::string(FormatLocalized(c.arguments.data(), int(c.arguments.size()))), c.result);
  EXPECT_EQ(messages.Joined(), "");
  EXPECT_EQ(std::string(FormatLocalized(nullptr, 0)), "");
  EXPECT_EQ(messages.Joined(), "..\\..\\El\\Stringtable\\stringtable(503) : No localization format string\n");
}

class StringtableFileTest : public StringtableTest
{
protected:
  TempFolder dir;
  // Initialised when the fixture is constructed, before SetUp changes the directory, so it holds
  // the original one.
  std::filesystem::path previous = std::filesystem::current_path();

  // The tests use bare names such as "texts.csv", and that file includes "more.csv"; both are
  // meant to be found in the temporary folder.
  void SetUp() override { std::filesystem::current_path(dir.Native("")); }
  void TearDown() override
  {
    StringtableTest::TearDown();
    // Must happen before dir is destroyed, because Windows does not delete a folder that is a
    // process's current directory.
    std::filesystem::current_path(previous);
  }
};

TEST_F(StringtableFileTest, FilesArePreprocessed)
{
  GLanguage = "English";
  // The LANGUAGE header comes from the included file, so the rows here can only be read if the
  // include is expanded in place. NAME is a macro, which makes A's text "defined".
  dir.Write("texts.csv", "#include \"more.csv\"\n#ifdef EXTRA\nX,extra\n#endif\nA,NAME\n");
  dir.Write("more.csv", "LANGUAGE,English\nB,from include\n");
  // The list ends at the entry with a null name. A null value, as for EXTRA, still satisfies
  // #ifdef.
  const PreprocessorDefinition definitions[] = {{"EXTRA", nullptr}, {"NAME", "defined"}, {nullptr, nullptr}};
  EXPECT_TRUE(LoadStringtable("global", "texts.csv", 0, true, definitions));
  EXPECT_EQ(std::string(LookupString("A")), "defined");
  EXPECT_EQ(std::string(LookupString("B")), "from include");
  EXPECT_EQ(std::string(LookupString("X")), "extra");
  EXPECT_EQ(messages.Joined(), "");

  // Missing: false and silent. A preprocessor error: false, no table.
  EXPECT_FALSE(LoadStringtable("other", "missing.csv", 0, true));
  EXPECT_EQ(messages.Joined(), "");
  dir.Write("bad.csv", "LANGUAGE,English\n#include \"gone.csv\"\n");
  EXPECT_FALSE(LoadStringtable("bad", "bad.csv", 0, true));
  // Only "global" from the first load remains; the failed file must not leave an empty table
  // behind.
  EXPECT_EQ(GStringtableSet.tables.Size(), 1);
  // Searches for the line because the preprocessor may report messages of its own beside it.
  EXPECT_NE(messages.Joined().find("Stringtable bad.csv: preprocessor error\n"), std::string::npos);
}

TEST_F(StringtableFileTest, FilesInABank)
{
  GLanguage = "Czech";
  TestBank::Writer w;
  w.Add("texts\\global.csv", "LANGUAGE,English,Czech\nA,one,jedna\n", TestBank::Packed);
  std::string bytes = w.Build();
  QFBank bank;
  ASSERT_TRUE(bank.OpenFromBuffer(new FileBufferFromMemory(bytes.data(), int32_t(bytes.size()))));
  // The name differs in case from the stored entry, which is also packed, so this covers both name
  // matching and unpacking. A missing entry gives false without a message, as for plain files.
  EXPECT_TRUE(LoadStringtableFromBank("global", bank, "Texts\\Global.csv", 0, true));
  EXPECT_EQ(std::string(LookupString("a")), "jedna");
  EXPECT_FALSE(LoadStringtableFromBank("global", bank, "texts\\other.csv", 0, true));
  EXPECT_EQ(messages.Joined(), "");
}

/// Takes over files named "*.ext" and fills the table itself.
class ExtParser : public StringtableExtParserFunctions
{
public:
  bool accept = true;
  std::string languageSeen;
  // The member initialiser runs before the constructor body, so this saves the earlier hook before
  // it is replaced. The destructor puts it back, and the hook never points to a destroyed parser.
  StringtableExtParserFunctions *previous = GStringtableExtParserFunctions;

  ExtParser() { GStringtableExtParserFunctions = this; }
  ~ExtParser() override { GStringtableExtParserFunctions = previous; }

  bool OpenFile(const char *name, QIFStreamB &in) override
  {
    // Returning false hands the file back to normal loading, which is how plain.csv is still read
    // as a table while this parser is installed.
    if (!strstr(name, ".ext")) return false;
    in.Open(name);
    return true;
  }
  bool Parse(QIStream &in, Stringtable &table, RString language) override
  {
    languageSeen = language.Data();
    std::string text;
    for (int c; (c = in.Get()) >= 0;) text += char(c);
    // The text is added before accept is returned, so a refusal does not undo what the parser has
    // put into the table.
    table.Add("WHOLE", text.c_str());
    return accept;
  }
};

TEST_F(StringtableFileTest, ExtParserTakesOverFiles)
{
  GLanguage = "English";
  dir.Write("texts.ext", "not a table file");
  dir.Write("plain.csv", "LANGUAGE,English\nB,plain\n");
  ExtParser parser;
  EXPECT_TRUE(LoadStringtable("global", "texts.ext", 0, true));
  EXPECT_EQ(std::string(LookupString("WHOLE")), "not a table file");
  EXPECT_EQ(parser.languageSeen, "English");
  // Loaded without clearing, so the ordinary rows join the table that the parser filled.
  EXPECT_TRUE(LoadStringtable("global", "plain.csv", 0, false));
  EXPECT_EQ(std::string(LookupString("B")), "plain");
  EXPECT_EQ(messages.Joined(), "");
  parser.accept = false;
  // A refusal by the parser does not make loading fail: the result is still true, and the only
  // sign is the message about the unsupported language.
  EXPECT_TRUE(LoadStringtable("other", "texts.ext", 0, true));
  EXPECT_EQ(messages.Joined(), "Unsupported language English in stringtable\n");
}

} // namespace
