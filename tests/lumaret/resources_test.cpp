// Lumaret's string table and icons, loaded from the resources linked into this program.

#include "materialhost/LumaretResource.hpp"
#include "materialhost/StringRes.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace
{

// Passes each load on to the module's own strings and notes the buffer size asked for, so a test
// sees how many loads a lookup took.
class CountingLoader : public IStringLoader
{
public:
  ModuleStringLoader module;
  std::vector<int> sizes;
  int Load(int id, char *buffer, int size) override
  {
    sizes.push_back(size);
    return module.Load(id, buffer, size);
  }
};

/// The text of string 900 of the test resources: the hex digits over and over, 255 long.
std::string Filled255()
{
  // Sixteen rounds of 16 digits make 256 characters; the cut leaves 255, which with the terminator
  // fill a 256-byte buffer exactly.
  std::string s;
  while (s.size() < 255) s += "0123456789ABCDEF";
  return s.substr(0, 255);
}

TEST(LumaretResources, StringsAsTheHostShowsThem)
{
  struct Case
  {
    int id;
    std::string text;
    // Buffer sizes expected in order of request; a second entry means the first buffer came back
    // full, which a cut-off text would do too.
    std::vector<int> sizes;
  } cases[] = {
      {IDS_MAT_CAPTION, "Mat", {256}},
      {IDS_SS_CONNECT_QUESTION,
       "Selected file is read only. File can be checked in. Do you want to connect to the Source Safe now?\r\n"
       "Yes - Connect to SS database now.\r\nNo - Disable all SS functions\r\n"
       "Cancel - Disable now, but ask me next time.",
       {256}},
      {IDS_APP_NAME, "LumaretExe", {256}},
      {IDS_MAT_DLL_MISSING, "Unable to load MAT.DLL.", {256}},
      {IDS_FUNCTION_NOT_SUPPORTED, "Client doesn't support this function. Open material in Zephyrin.", {256}},
      {900, Filled255(), {256, 512}}, // fills the first buffer: one retry
      {901, "", {256}},               // no such string
  };
  for (const Case &c : cases)
  {
    // A fresh loader and table for each case, so the sizes hold this id's loads alone.
    CountingLoader loader;
    CStringRes strings(&loader);
    const char *text = strings.Get(c.id);
    EXPECT_EQ(std::string(text), c.text) << c.id;
    EXPECT_EQ(strings.Get(c.id), text) << c.id << ": the same pointer twice";
    // Checked after both Get calls: a repeated load, even of the missing string 901, would add an
    // entry.
    EXPECT_EQ(loader.sizes, c.sizes) << c.id << ": loaded once";
  }
}

TEST(LumaretResources, WindowClassIcons)
{
  HINSTANCE self = GetModuleHandleA(nullptr);
  EXPECT_NE(LoadIconA(self, MAKEINTRESOURCEA(IDI_LUMARET)), nullptr);
  // LoadIconA gives the system's default icon size, so the 16 by 16 one is asked for through
  // LoadImageA.
  EXPECT_NE(LoadImageA(self, MAKEINTRESOURCEA(IDI_LUMARET_SMALL), IMAGE_ICON, 16, 16, 0), nullptr);
}

} // namespace
