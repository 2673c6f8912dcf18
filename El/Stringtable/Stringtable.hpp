#pragma once
// String tables: named tables of localised texts, each item an identifier and its text
// in the current language, read from comma-separated files with one column per language
// (see StringtableCsv.hpp for the format).
//
// All tables live in one global set, ordered by priority from the highest down (equal
// priorities in the order the tables were made); a lookup takes the text of the first
// table that has the identifier, comparing identifiers without regard to ASCII case.
// Texts registered with RegisterString get numeric identifiers (their index).
//
// Table files go through the current PreprocessorFunctions (directives are allowed in
// them) unless the current StringtableExtParserFunctions takes them over. Problems are
// reported through the message functions; nothing stops.

#include "El/PreprocC/FilePreprocessor.hpp"
#include "Es/Containers/Array.hpp"
#include "Es/Containers/MapStringToClass.hpp"
#include "support/base/RString.hpp"

class QFBank;
class QIStream;
class QIFStreamB;

/// Bytes of a field that are kept; the rest of a longer field is read and dropped.
constexpr int StringtableMaxField = 4095;

/// What a lookup of an unknown identifier gives.
constexpr const char *StringtableMissing = "!!! MISSING STRING";
/// What LookupStringById gives for an identifier never registered.
constexpr const char *StringtableUnregistered = "!!! UNREGISTERED STRING";

struct StringtableItem
{
  RString name;
  RString text; ///< as stored in the file (UTF-8 for the installer)

  const char *GetKey() const { return name; }
};

using StringtableItems = MapStringToClass<StringtableItem, AutoArray<StringtableItem>,
                                          MapClassTraitsNoCase<StringtableItem>>;

class Stringtable
{
public:
  Stringtable() = default;
  Stringtable(const RString &name, float priority) : _name(name), _priority(priority) {}

  const RString &GetName() const { return _name; }
  float GetPriority() const { return _priority; }
  /// The item of an identifier (any case), null when the table lacks it.
  const StringtableItem *Find(const char *name) const;
  /// Adds an item; false when the identifier is there already (the first text stays).
  bool Add(const RString &name, const RString &text);
  void Clear() { _items.Clear(true); }
  int Count() const { return _items.NItems(); }

private:
  RString _name;
  float _priority = 0;
  StringtableItems _items;
};

LIB_RELOCATABLE(StringtableItem);
LIB_RELOCATABLE(Stringtable);

/// A hook through which a program can read table files itself. The default object
/// answers false to all three.
class StringtableExtParserFunctions
{
public:
  constexpr StringtableExtParserFunctions() = default;
  virtual ~StringtableExtParserFunctions() {}
  virtual bool OpenFromBank(QFBank &bank, const char *name, QIFStreamB &in) { return false; }
  virtual bool OpenFile(const char *name, QIFStreamB &in) { return false; }
  /// Reads a stream into a table for a language.
  virtual bool Parse(QIStream &in, Stringtable &table, RString language) { return false; }
};

/// The current hook object; points at the default one from the start.
extern StringtableExtParserFunctions *GStringtableExtParserFunctions;
StringtableExtParserFunctions &DefaultStringtableExtParserFunctions();

/// The current language: the name of the column to read ("English", "Czech" ...).
extern RString GLanguage;

/// The set of all tables and the registered texts.
struct StringtableSet
{
  AutoArray<Stringtable> tables; ///< highest priority first
  AutoArray<StringtableItem> registered;
};
extern StringtableSet GStringtableSet;

/// Loads a file into the named table. False, silently, when the file does not exist
/// (banks first, then the disk); false with "Stringtable %s: preprocessor error" when
/// it cannot be preprocessed. `definitions` (may be null) are predefined symbols.
bool LoadStringtable(const char *tableName, const char *fileName, float priority, bool clear,
                     const PreprocessorDefinition *definitions = nullptr);
/// The same for a file inside a bank.
bool LoadStringtableFromBank(const char *tableName, QFBank &bank, const char *fileName, float priority, bool clear,
                             const PreprocessorDefinition *definitions = nullptr);
/// Reads a stream into the named table (made when missing, in priority order).
void AddStringtable(const char *tableName, QIStream &in, float priority, bool clear, bool useExtParser);
/// Removes the first table of that name (any case).
void RemoveStringtable(const char *tableName);
/// Removes every table and every registered text.
void ClearStringtables();

/// The text of an identifier; StringtableMissing and "String %s not found" when no table
/// has it.
RString LookupString(const char *name);
/// The same, but empty and silent when no table has it.
RString TryLookupString(const char *name);
/// The text and the name of the table that held it; both empty when none has it.
RString LookupStringWithTable(const char *name, RString &tableName);

/// Registers a copy of an identifier's item of the "Global" table; its numeric
/// identifier, or -1 when there is no such table.
int RegisterString(const char *name);
/// The registered text of an identifier; StringtableUnregistered when there is none.
RString LookupStringById(int id);

/// A text beginning with "@" is replaced by LookupString of the rest; others stay.
RString ResolveReference(const char *text);
RString ResolveReferenceWithTable(const char *text, RString &tableName);

/// One argument of FormatLocalized: a literal text, or an identifier to look up.
struct LocalizedArgument
{
  const char *text;
  bool isIdentifier;
};
/// The first argument is the format: "%%" gives "%", "%s" the next argument ("" when
/// they are used up), "%" before any other character nothing (the character stays).
RString FormatLocalized(const LocalizedArgument *arguments, int count);
