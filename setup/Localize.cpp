/*
 * Turns identifiers and placeholders into the texts the user reads. LocalizeText looks an
 * identifier up in the string tables, falls back on a few built-in English texts and resolves
 * backslash escapes. ExpandPlaceholders applies it to the $NAME parts of a longer text and can
 * also put the product name in for %0. LocalizeDialog does this for a window and its descendants,
 * reading and writing their texts through GInstallerServices. GProductName is read at the moment
 * of expansion, so it has to be set before dialogs are localized.
 */
#include "setup/Localize.hpp"

#include "El/Stringtable/Stringtable.hpp"
#include "setup/SetupGlobals.hpp"
#include "setup/SetupLimits.hpp"
#include "support/base/AppFrame.hpp"

namespace
{

/// The escapes of table texts and what they stand for.
char Unescaped(char c)
{
  switch (c)
  {
  case '"': return '"';
  case '\'': return '\'';
  case '\\': return '\\';
  case 'n': return '\n';
  case 'r': return '\r';
  case 't': return '\t';
  default: return 0;
  }
}

/// English texts of identifiers a table may lack: a run without its table still names
/// the file it misses (with the reports that follow and a caption), and identifiers newer
/// than the tables of games already shipped still say something true.
struct BuiltInText
{
  const char *id;
  const char *text;
};
constexpr BuiltInText BuiltInTexts[] = {
  {"SETUP_STR_APP_NAME", "Setup"},
  {"SETUP_STR_ERR_FILE_NOT_FOUND", "The file %1 was not found."},
  {"SETUP_STR_ERR_FILE_READ", "The file %1 cannot be read."},
  {"SETUP_STR_BIN_FILE_NOT_FOUND", "The data file setup01.bin was not found."},
  {"SETUP_STR_RESULT_INTERERR", "The installation stopped because of an internal error."},
  {"SETUP_STR_RESULT_ERROR", "The installation failed."},
  {"SETUP_STR_DIRECTORY_TOO_LONG", "Please enter a folder of at most %1 characters."},
  {"SETUP_STR_DIRECTORY_NOT_FULL_PATH", "Please enter the full path of the folder, beginning with its drive (such as C:\\)."},
  {"SETUP_STR_DRIVE_NOT_FOUND", "The drive %1 does not exist."},
};

const char *BuiltInTextOf(const std::string &id)
{
  for (const BuiltInText &builtIn : BuiltInTexts)
    if (id == builtIn.id) return builtIn.text;
  return nullptr;
}

bool IsNameChar(char16_t c)
{
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

} // namespace

WString LocalizeText(const WString &id)
{
  std::string name = WideToAnsi(id);
  RString table;
  std::string text = LookupStringWithTable(name.c_str(), table).Data();
  if (table.IsEmpty())
  {
    // Reported as missing whether or not a built-in text stands in.
    text = LookupString(name.c_str()).Data();
    if (const char *builtIn = BuiltInTextOf(name)) text = builtIn;
  }
  if (text.empty()) return id + u" ... not localized!";
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); i++)
  {
    // An unknown escape keeps its backslash: in C:\) the closing bracket is no escape, so both
    // characters stay. A known pair is consumed whole, so a doubled backslash before n gives a
    // backslash and an n, not a line break.
    char replaced = text[i] == '\\' && i + 1 < text.size() ? Unescaped(text[i + 1]) : 0;
    if (replaced)
    {
      out += replaced;
      i++;
    }
    else out += text[i];
  }
  return Utf8ToWide(out);
}

bool ExpandPlaceholders(WString &text, bool withProductName)
{
  bool replaced = false;
  int names = 0;
  for (size_t p = 0; p + 1 < text.size();)
  {
    char16_t c = text[p];
    if (c == u'$')
    {
      if (names == MaxPlaceholderExpansions)
      {
        ErrorMessage("Texts expand more than %d times in \"%s\": the rest stays as written", MaxPlaceholderExpansions,
                     WideToUtf8(text.substr(0, 64)).c_str());
        break;
      }
      names++;
      size_t end = p + 1;
      while (end < text.size() && IsNameChar(text[end])) end++;
      // p stays where it is, so names inside the inserted text are expanded too. A text that names
      // itself would never end, hence the limit on names.
      text.replace(p, end - p, LocalizeText(text.substr(p + 1, end - p - 1)));
      replaced = true;
      continue;
    }
    if (c == u'%' && text[p + 1] == u'0' && withProductName)
    {
      text.replace(p, 2, GProductName);
      replaced = true;
      continue;
    }
    p++;
  }
  return replaced;
}

void LocalizeDialog(WindowHandle window)
{
  WString text = GInstallerServices->ReadWindowText(window);
  // Only a window whose text changed is written back; its children are then handled the same way,
  // to any depth.
  if (ExpandPlaceholders(text, true)) GInstallerServices->WriteWindowText(window, text);
  for (WindowHandle child = GInstallerServices->FirstChild(window); child;
       child = GInstallerServices->NextSibling(child))
    LocalizeDialog(child);
}

WString FormatErrorText(const WString &templateText, const WString &argument)
{
  return ReplaceAll(templateText, u"%1", argument);
}

int BomLength(std::string_view text)
{
  // A text of two bytes counts as having no mark, even when it is FF FE. Bytes are compared as
  // unsigned, because a signed char would never equal 0xFF.
  if (text.size() <= 2) return 0;
  auto b = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  if ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0xFE && b(1) == 0xFF)) return 2;
  if (b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) return 3;
  return 0;
}

void SetLabelText(WindowHandle window, const WString &text)
{
  GInstallerServices->WriteWindowText(window, u" " + text);
}
