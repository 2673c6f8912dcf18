/*
 * Holds decisions and texts of the wizard that need no window: the buttons of a page, the DirectX
 * version, the disk space and the check of the install folder. The functions keep no state and
 * work from their arguments, apart from the localized text for a missing DirectX.
 */
#include "setup/WizardRules.hpp"

#include "setup/Localize.hpp"
#include "setup/SetupLimits.hpp"
#include "setup/SetupPaths.hpp"
#include "support/base/NumberText.hpp"

#include <cstring>

uint32_t WizardButtons(int index, int count, bool licenceRefused, int licencePageIndex)
{
  // The last page gets neither button; the first page has no Back.
  if (index >= count - 1) return 0;
  uint32_t buttons = index > 0 ? WizardButton::Back : 0;
  if (!(licenceRefused && index == licencePageIndex)) buttons |= WizardButton::Next;
  return buttons;
}

WString DirectXVersionText(uint32_t version, uint32_t revision)
{
  if (version == 0 && revision == 0) return LocalizeText(u"SETUP_STR_DIRECTX_NOT_FOUND");
  unsigned high = version >> 16, low = version & 0xFFFF, revHigh = revision >> 16, revLow = revision & 0xFFFF;
  char text[64];
  if (high < 4) return u"3";
  // Version 0x00040009 with revision 0x00000388 gives "9.0": the low half of the version, then the
  // high half of the revision.
  if (high == 4) NumText::Format(text, sizeof(text), "%u.%u", low, revHigh);
  else NumText::Format(text, sizeof(text), "%u.%u.%u.%u", high, low, revHigh, revLow);
  return Widen(text);
}

int64_t RequiredSpace(int64_t totalSize)
{
  // Adds a tenth and 10 MiB as reserve: 100,000,000 bytes ask for 120,485,760.
  return int64_t(double(totalSize) * 1.1 + 10485760.0);
}

// The format comes from outside the code, so only floating-point conversions are passed on, and at
// most two, one for each value. Other conversions appear as plain text.
std::string FormatSpaceText(const std::string &format, double availableGiB, double requiredGiB)
{
  const double values[2] = {availableGiB, requiredGiB};
  int used = 0;
  std::string out;
  size_t i = 0;
  while (i < format.size() && out.size() < MaxSpaceTextBytes)
  {
    if (format[i] != '%')
    {
      out += format[i++];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%')
    {
      out += '%';
      i += 2;
      continue;
    }
    // A conversion: flags, a width and a precision of a few digits, one letter.
    size_t j = i + 1;
    while (j < format.size() && strchr("-+ #0", format[j])) ++j;
    size_t digits = j;
    while (j < format.size() && format[j] >= '0' && format[j] <= '9') ++j;
    // At most two digits each for width and precision keep a formatted number short.
    bool small = j - digits <= 2;
    if (j < format.size() && format[j] == '.')
    {
      size_t precision = ++j;
      while (j < format.size() && format[j] >= '0' && format[j] <= '9') ++j;
      small = small && j - precision <= 2;
    }
    bool floating = j < format.size() && strchr("feEgG", format[j]);
    if (!floating || !small || used == 2)
    {
      out += format[i++]; // shown as written
      continue;
    }
    std::string spec = format.substr(i, j + 1 - i);
    char text[160];
    int n = NumText::Format(text, sizeof(text), spec.c_str(), values[used++]);
    if (n > 0) out.append(text, size_t(n));
    i = j + 1;
  }
  if (out.size() > MaxSpaceTextBytes) out.resize(MaxSpaceTextBytes);
  return out;
}

WString SpaceRoot(const WString &folderText)
{
  // "C:\Games" gives "C:\"; a text without a backslash is returned whole.
  size_t slash = folderText.find(u'\\');
  return slash == WString::npos ? folderText : folderText.substr(0, slash + 1);
}

FolderProblem CheckInstallFolder(const WString &folder, WString &root)
{
  if (folder.empty()) return FolderProblem::Empty;
  if (folder.size() > size_t(MaxInstallFolderLength)) return FolderProblem::TooLong;
  auto separator = [&](size_t i) { return i < folder.size() && (folder[i] == u'\\' || folder[i] == u'/'); };
  // Setting bit 0x20 lets one range test cover both cases of the drive letter.
  char16_t drive = char16_t(folder[0] | 0x20);
  if (drive >= u'a' && drive <= u'z' && folder.size() >= 3 && folder[1] == u':' && separator(2))
  {
    root = folder.substr(0, 3);
    return FolderProblem::None;
  }
  // "\\server\share": the share is the root, a folder below it is not needed.
  if (separator(0) && separator(1))
  {
    size_t server = folder.find_first_of(u"\\/", 2);
    // Both the server and the share name must have at least one character.
    if (server != WString::npos && server > 2 && server + 1 < folder.size() && !separator(server + 1))
    {
      // Without a further separator the whole text is the share. "\\server\share\Games" gives the
      // root "\\server\share\".
      size_t share = folder.find_first_of(u"\\/", server + 1);
      root = AddTrailingSlash(folder.substr(0, share));
      return FolderProblem::None;
    }
  }
  return FolderProblem::NotFullPath;
}
