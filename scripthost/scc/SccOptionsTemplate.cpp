// The options dialog of the source-control commands, as an extended dialog template.

#include "scripthost/dialogs/DialogTemplate.hpp"
#include "scripthost/scc/SourceSafeLibrary.hpp"

#include <iterator>

namespace
{

/// WS_POPUP, WS_CAPTION, WS_SYSMENU, DS_MODALFRAME, DS_SETFONT, DS_FIXEDSYS, DS_CENTER.
constexpr uint32_t OptionsStyle = 0x80C808C8;
constexpr uint32_t DefaultButton = 0x50010001;
constexpr uint32_t PushButton = 0x50010000;
constexpr uint32_t CheckBox = 0x50010003;
constexpr uint32_t GroupBox = 0x50000007;
constexpr uint32_t RadioButton = 0x50000009;

// One row of the dialog. The id ties a control to its option: 1000 + i is bit i of the mask and
// 1100 + n is level n. So 1004 is bit 4 (RecursiveBit, 0x10), 1016 is bit 16 (LogBit, 0x10000) and
// 1102 is level 2. Changing an id here without the constants in SccOptions would tie the box to
// another option.
struct OptionsItem
{
  // -1 for the group boxes, which carry no option.
  int32_t id;
  uint32_t style;
  int x, y, width, height;
  const char *text;
};

// clang-format off
const OptionsItem Items[] = {
  {1, DefaultButton, 7, 149, 124, 14, "OK - Enable SS commands"},
  {2, PushButton, 147, 149, 124, 14, "Cancel - Disable SS commands"},
  {1000, CheckBox, 23, 20, 73, 10, "Enable Check Out"},
  {1001, CheckBox, 23, 38, 67, 10, "Enable Check In"},
  {1002, CheckBox, 23, 57, 98, 10, "Enable Get Latest Version"},
  {1003, CheckBox, 23, 76, 91, 10, "Enable Undo Check Out"},
  {1004, CheckBox, 23, 94, 105, 10, "Enable recursive operations"},
  {-1, GroupBox, 145, 7, 126, 106, "Prompt"},
  {1100, RadioButton, 155, 20, 63, 10, "Disable prompt"},
  {1101, RadioButton, 155, 45, 69, 10, "Prompt Check In"},
  {1102, RadioButton, 155, 70, 83, 10, "Prompt Check In/Out"},
  {1103, RadioButton, 155, 95, 47, 10, "Prompt all"},
  {1016, CheckBox, 84, 126, 109, 10, "Output commands to console"},
  {-1, GroupBox, 7, 7, 129, 106, "Settings"},
};
// clang-format on

std::vector<uint8_t> BuildOptionsTemplate()
{
  DialogTemplateWriter writer;
  // The item count comes from the table, so the header stays in step when a row is added or
  // removed.
  writer.WriteExtendedHeader(OptionsStyle, int(std::size(Items)), 278, 170, "Script Source Control settings",
                             "MS Shell Dlg");
  const DialogClass button = {DialogClassButton, nullptr};
  for (const OptionsItem &item : Items)
    writer.AddExtendedItem(button, item.text, item.style, item.x, item.y, item.width, item.height, item.id);
  return writer.Bytes();
}

} // namespace

const std::vector<uint8_t> &SccOptionsTemplate()
{
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // between calls.
  static const std::vector<uint8_t> bytes = BuildOptionsTemplate();
  return bytes;
}
