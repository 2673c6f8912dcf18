// The wizard's rules without windows: buttons, the DirectX text and the free-space line.

#include "El/QStream/QIStream.hpp"
#include "El/Stringtable/Stringtable.hpp"
#include "setup/SetupGlobals.hpp"
#include "setup/SetupLimits.hpp"
#include "setup/WizardRules.hpp"

#include <gtest/gtest.h>

namespace
{

// Checks the wizard's decisions as functions from plain values to a result, so no window is
// needed. Most tests walk a table of cases and print the input of a failing one. Only the DirectX
// test depends on shared state: it fills the global string table and sets GLanguage before the
// calls, and clears the table afterwards.
TEST(WizardRules, Buttons)
{
  using namespace WizardButton;
  struct Case
  {
    int index, count;
    bool refused;
    // An index of -1 matches no page, so a refusal could then have no effect.
    int licenceIndex;
    uint32_t buttons;
  } cases[] = {
      {0, 1, false, -1, 0},            // the setup page alone: neither Back nor Next
      {0, 6, false, -1, Next},         // the first page
      {2, 6, false, 2, Back | Next},   // the licence page agreed
      {2, 6, true, 2, Back},           // refused: Next off
      {0, 3, true, 0, 0},              // refused on a first licence page: nothing
      {3, 6, true, 2, Back | Next},    // refusal counts on the licence page only
      {5, 6, false, -1, 0},            // the setup page: no button while installing
      {4, 6, false, -1, Back | Next},
  };
  for (const Case &c : cases)
    EXPECT_EQ(WizardButtons(c.index, c.count, c.refused, c.licenceIndex), c.buttons)
        << c.index << " of " << c.count << (c.refused ? " refused" : "");
}

TEST(WizardRules, DirectXVersionText)
{
  std::string csv = "LANGUAGE,English\nSETUP_STR_DIRECTX_NOT_FOUND,not found\n";
  QIStrStream in(csv.data(), int32_t(csv.size()));
  AddStringtable("global", in, 0, true, false);
  GLanguage = "English";
  struct Case
  {
    // Each number holds two 16-bit halves. With 4 in the upper half of version, the text is its
    // lower half and the upper half of revision: 0x00040009 and 0x00020005 give 9.2. The cases
    // below 4 give 3, unless both numbers are 0, and the larger ones show all four halves.
    uint32_t version, revision;
    const char *text;
  } cases[] = {
      {0, 0, "not found"},
      {0x00040009, 0, "9.0"},
      {0x00040009, 0x00020005, "9.2"},
      {0x00030000, 7, "3"},
      {0, 1, "3"},
      {0x000A0001, 0x00020003, "10.1.2.3"},
      {0xFFFFFFFF, 0xFFFFFFFF, "65535.65535.65535.65535"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(WideToUtf8(DirectXVersionText(c.version, c.revision)), c.text) << std::hex << c.version;
  ClearStringtables();
}

TEST(WizardRules, SpaceTextAppliesOnlyFloatingConversions)
{
  struct Case
  {
    // The values 12.5 and 0.25 are used up in order, and %% takes none. The results are not those
    // of every C library: 0.25 with one decimal is an exact tie and goes up to 0.3, and the
    // exponent has three digits. The bars make the padding visible.
    const char *format, *text;
  } cases[] = {
      {"Free: %.2f GB, needed: %.2f GB", "Free: 12.50 GB, needed: 0.25 GB"},
      {"%g / %g", "12.5 / 0.25"},
      {"100%% sure: %.1f", "100% sure: 12.5"},
      {"%s %n %d %x %p", "%s %n %d %x %p"},        // never read or written
      {"%.1f %.1f %.1f", "12.5 0.3 %.1f"},         // a third conversion stays as written
      {"%999999f", "%999999f"},                    // widths beyond two digits stay
      {"%.100f", "%.100f"},
      {"%8.3f|", "  12.500|"},
      {"%-6.1f|", "12.5  |"},
      {"end %", "end %"},
      {"%e", "1.250000e+001"},
      {"", ""},
  };
  for (const Case &c : cases) EXPECT_EQ(FormatSpaceText(c.format, 12.5, 0.25), c.text) << c.format;
  std::string longFormat(3000, 'x');
  EXPECT_EQ(FormatSpaceText(longFormat, 1, 2).size(), MaxSpaceTextBytes);
  // The whole text would be 1022 + 4 = 1026 characters, so a converted number is cut at the limit
  // just like plain text.
  EXPECT_EQ(FormatSpaceText(std::string(1022, 'x') + "%.2f", 1, 2).size(), MaxSpaceTextBytes);
}

TEST(WizardRules, RequiredSpaceAndRoot)
{
  EXPECT_EQ(RequiredSpace(0), 10485760);
  // A tenth is added to the size, then a fixed 10 MiB: 1000 + 100 + 10485760 = 10486860. The next
  // case needs more than 32 bits.
  EXPECT_EQ(RequiredSpace(1000), 10486860);
  EXPECT_EQ(RequiredSpace(int64_t(10) << 30), int64_t(11811160064) + 10485760);
  EXPECT_EQ(WideToUtf8(SpaceRoot(u"C:\\Games\\Demo")), "C:\\");
  // The root ends with the first backslash, which for a share is the very first character; without
  // a backslash the whole text is returned.
  EXPECT_EQ(WideToUtf8(SpaceRoot(u"\\\\server\\share")), "\\");
  EXPECT_EQ(WideToUtf8(SpaceRoot(u"Games")), "Games");
}

TEST(WizardRules, InstallFolderChecks)
{
  struct Case
  {
    WString folder;
    FolderProblem problem;
    const char *root;
  } const cases[] = {
      {u"C:\\Games\\Demo", FolderProblem::None, "C:\\"},
      {u"q:/Games", FolderProblem::None, "q:/"},
      {u"D:\\", FolderProblem::None, "D:\\"},
      {u"\\\\server\\share\\Games", FolderProblem::None, "\\\\server\\share\\"},
      {u"\\\\server\\share", FolderProblem::None, "\\\\server\\share\\"},
      {u"", FolderProblem::Empty, ""},
      {u"Games\\X", FolderProblem::NotFullPath, ""},
      {u"C:Games", FolderProblem::NotFullPath, ""}, // relative to the drive's current folder
      {u"C:", FolderProblem::NotFullPath, ""},
      {u"\\Games", FolderProblem::NotFullPath, ""}, // on whichever drive is current
      {u"\\\\server", FolderProblem::NotFullPath, ""},
      {u"\\\\server\\", FolderProblem::NotFullPath, ""},
      {u"1:\\Games", FolderProblem::NotFullPath, ""},
      {u"C:\\" + WString(MaxInstallFolderLength - 3, u'x'), FolderProblem::None, "C:\\"},
      {u"C:\\" + WString(MaxInstallFolderLength - 2, u'x'), FolderProblem::TooLong, ""},
  };
  for (const Case &c : cases)
  {
    // New for each case, so no root is carried over from the case before.
    WString root;
    EXPECT_EQ(CheckInstallFolder(c.folder, root), c.problem) << WideToUtf8(c.folder);
    EXPECT_EQ(WideToUtf8(root), c.root) << WideToUtf8(c.folder);
  }
}

} // namespace
