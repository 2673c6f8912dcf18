/*
 * Loads named tables of texts into GStringtableSet and answers lookups from them. A load offers
 * the file to the hook object first; when the hook declines, the file is preprocessed in memory
 * and read as comma-separated text. Both paths meet in AddStringtable, which finds or makes the
 * table. Lookups walk the tables from the front, so the descending priority order kept there
 * decides which text wins. GLanguage is read while a table loads, so changing it later leaves
 * loaded texts as they are.
 */
#include "El/Stringtable/Stringtable.hpp"

#include "El/QStream/FileBuffer.hpp"
#include "El/QStream/QFBank.hpp"
#include "El/QStream/QOStream.hpp"
#include "El/Stringtable/StringtableCsv.hpp"
#include "support/base/AppFrame.hpp"
#include "support/base/EarlyInit.hpp"

namespace
{

constinit NeverDestroyed<StringtableExtParserFunctions> TheDefaultExtParser;

bool EqualNoCase(const char *a, const char *b)
{
  return MapClassTraitsNoCase<StringtableItem>::CmpKey(a, b) == 0;
}

int FindTable(const char *name)
{
  AutoArray<Stringtable> &tables = GStringtableSet.tables;
  for (int i = 0; i < tables.Size(); i++)
    if (EqualNoCase(tables[i].GetName(), name)) return i;
  return -1;
}

/// Reads preprocessed text, or a stream a hook opened, into the named table.
bool AddPreprocessed(const char *tableName, const char *fileName, float priority, bool clear, bool read,
                     const QOStrStream &text)
{
  // Tested before AddStringtable, so failed preprocessing neither makes a table nor clears an
  // existing one.
  if (!read)
  {
    FailureMessage("Stringtable %s: preprocessor error", fileName);
    return false;
  }
  QIStrStream in(text);
  AddStringtable(tableName, in, priority, clear, false);
  return true;
}

} // namespace

// Constant initialisation sets this before constructors of static objects run, so they already
// find a hook here.
constinit StringtableExtParserFunctions *GStringtableExtParserFunctions = &TheDefaultExtParser.value;

StringtableExtParserFunctions &DefaultStringtableExtParserFunctions()
{
  return TheDefaultExtParser.value;
}

RString GLanguage;
StringtableSet GStringtableSet;

const StringtableItem *Stringtable::Find(const char *name) const
{
  const StringtableItem &item = _items.Get(name);
  return _items.IsNull(item) ? nullptr : &item;
}

bool Stringtable::Add(const RString &name, const RString &text)
{
  // Find ignores case: once "Ok" is in, adding "OK" returns false.
  if (Find(name)) return false;
  _items.Add(StringtableItem{name, text});
  return true;
}

void AddStringtable(const char *tableName, QIStream &in, float priority, bool clear, bool useExtParser)
{
  AutoArray<Stringtable> &tables = GStringtableSet.tables;
  int index = FindTable(tableName);
  if (index >= 0)
  {
    // An existing table keeps its old priority and place; a different one is only reported and the
    // load goes on.
    if (tables[index].GetPriority() != priority)
      FailureMessage("%s(%d) : Assertion failed '%s'", "..\\..\\El\\Stringtable\\stringtable", 237,
                     "table.GetPriority() == priority");
    // Without clear, the CSV reader's Add turns down identifiers already present, so a second load
    // only fills gaps.
    if (clear) tables[index].Clear();
  }
  else
  {
    // Stepping past equal priorities puts a new table behind its equals: with 5, 3, 3, 1 in place,
    // a new 3 goes in at index 3, before the 1.
    index = 0;
    while (index < tables.Size() && tables[index].GetPriority() >= priority) index++;
    tables.Insert(index, Stringtable(tableName, priority));
  }
  // Bound only after the Insert, which can move the elements.
  Stringtable &table = tables[index];
  if (useExtParser)
  {
    if (!GStringtableExtParserFunctions->Parse(in, table, GLanguage))
      ErrorMessage("Unsupported language %s in stringtable", GLanguage.Data());
  }
  else
    ReadStringtableCsv(in, table, GLanguage);
}

bool LoadStringtable(const char *tableName, const char *fileName, float priority, bool clear,
                     const PreprocessorDefinition *definitions)
{
  QIFStreamB file;
  // A stream the hook opens skips the preprocessor and goes to the hook's Parse; the result is
  // then true even if Parse fails.
  if (GStringtableExtParserFunctions->OpenFile(fileName, file))
  {
    AddStringtable(tableName, file, priority, clear, true);
    return true;
  }
  if (!FileExist(fileName)) return false;
  PreprocessorOptions options;
  options.definitions = definitions;
  QOStrStream text;
  bool read = GPreprocessorFunctions->ReadFile(text, fileName, &options);
  return AddPreprocessed(tableName, fileName, priority, clear, read, text);
}

bool LoadStringtableFromBank(const char *tableName, QFBank &bank, const char *fileName, float priority, bool clear,
                             const PreprocessorDefinition *definitions)
{
  QIFStreamB file;
  // The same order as in LoadStringtable: hook, existence, preprocessor.
  if (GStringtableExtParserFunctions->OpenFromBank(bank, fileName, file))
  {
    AddStringtable(tableName, file, priority, clear, true);
    return true;
  }
  if (!bank.FileExists(fileName)) return false;
  PreprocessorOptions options;
  options.definitions = definitions;
  QOStrStream text;
  bool read = GPreprocessorFunctions->ReadFromBank(text, bank, fileName, &options);
  return AddPreprocessed(tableName, fileName, priority, clear, read, text);
}

void RemoveStringtable(const char *tableName)
{
  int index = FindTable(tableName);
  if (index >= 0) GStringtableSet.tables.Delete(index);
}

void ClearStringtables()
{
  GStringtableSet.tables.Clear();
  // Identifiers are indexes into this array, so those handed out earlier stop being valid here.
  GStringtableSet.registered.Clear();
}

RString LookupStringWithTable(const char *name, RString &tableName)
{
  for (const Stringtable &table : GStringtableSet.tables)
    if (const StringtableItem *item = table.Find(name))
    {
      tableName = table.GetName();
      return item->text;
    }
  // Clears what the caller's variable held, so a miss leaves no stale table name.
  tableName = RString();
  return RString();
}

RString TryLookupString(const char *name)
{
  RString tableName;
  return LookupStringWithTable(name, tableName);
}

RString LookupString(const char *name)
{
  for (const Stringtable &table : GStringtableSet.tables)
    if (const StringtableItem *item = table.Find(name)) return item->text;
  ErrorMessage("String %s not found", name);
  return RString(StringtableMissing);
}

int RegisterString(const char *name)
{
  int index = FindTable("Global");
  if (index < 0)
  {
    ErrorMessage("Cannot register string %s - global stringtable not found", name);
    return -1;
  }
  AutoArray<StringtableItem> &registered = GStringtableSet.registered;
  // Only "Global" is searched, whatever the priorities of other tables. Registering a name twice
  // gives two identifiers.
  if (const StringtableItem *item = GStringtableSet.tables[index].Find(name)) return registered.Add(*item);
  ErrorMessage("Cannot register unknown string %s", name);
  // An unknown name still gets a valid identifier, whose text names the missing string.
  return registered.Add(StringtableItem{RString(name), RString("Missing string ", name)});
}

RString LookupStringById(int id)
{
  if (id >= 0 && id < GStringtableSet.registered.Size()) return GStringtableSet.registered[id].text;
  ErrorMessage("String id %d is not registered", id);
  return RString(StringtableUnregistered);
}

RString ResolveReference(const char *text)
{
  // "@STR_OK" looks up "STR_OK". The text found is not resolved again, even if it begins with "@".
  if (text && text[0] == '@') return LookupString(text + 1);
  return RString(text);
}

RString ResolveReferenceWithTable(const char *text, RString &tableName)
{
  if (text && text[0] == '@') return LookupStringWithTable(text + 1, tableName);
  tableName = RString();
  return RString(text);
}

RString FormatLocalized(const LocalizedArgument *arguments, int count)
{
  if (count <= 0)
  {
    FailureMessage("%s(%d) : %s", "..\\..\\El\\Stringtable\\stringtable", 503, "No localization format string");
    return RString();
  }
  auto textOf = [](const LocalizedArgument &a) { return a.isIdentifier ? LookupString(a.text) : RString(a.text); };
  RString format = textOf(arguments[0]);
  AutoArray<char> out;
  // Argument 0 is the format itself. With the format "%s: 5%%" and the argument "HP" the result is
  // "HP: 5%".
  int next = 1;
  for (const char *p = format; *p; p++)
  {
    if (*p != '%')
    {
      out.Add(*p);
      continue;
    }
    p++;
    // A lone "%" at the end is dropped; without the break, the loop's p++ would step past the
    // terminator.
    if (*p == 0) break;
    if (*p == '%') out.Add('%');
    else if (*p == 's')
    {
      if (next < count)
      {
        RString argument = textOf(arguments[next++]);
        // Copied straight to the output, so a "%" inside an argument is not taken as a directive.
        for (const char *a = argument; *a; a++) out.Add(*a);
      }
    }
    else out.Add(*p);
  }
  // The length is passed because out has no terminating zero.
  return RString(out.Data(), out.Size());
}
