#pragma once
// The dialog description language: "dialogBox" hands its description array to
// BuildDialogTemplate, which lays the items out on a flowing grid of dialog units and
// writes an in-memory dialog template (DLGTEMPLATE and DLGITEMTEMPLATE records, font
// "MS Sans Serif" at 8 points), filling the record's control and event tables as it
// goes.
//
// Description: [width, height, title, item, ...], each item [keyword, parameters...].
// Items with too few elements and unknown keywords are skipped; keywords that begin
// with "on" name events of the last control that took an ID from the counter.

#include "El/Evaluator/GameValue.hpp"
#include "Es/Containers/Array.hpp"
#include "support/ui/DialogTemplateBytes.hpp"

#include <cstdint>
#include <vector>

class GameState;
class DialogRecord;

/// One entry of the block stack: what "begin-block" and "begin-subframe" save.
struct LayoutBlock
{
  int32_t left, right, savedX, savedY, lineHeight;
};

/// Where the next item goes, in dialog units.
struct LayoutState
{
  int32_t x = 5, y = 5;
  int32_t hpad = 1, vpad = 1;
  int32_t left = 5, right = 0;
  int32_t savedX = -1, savedY = -1;
  int32_t lineHeight = 0;
};

/// Predefined window classes of the template (their atoms).
enum DialogClassAtom : uint16_t
{
  DialogClassButton = 0x80,
  DialogClassEdit = 0x81,
  DialogClassStatic = 0x82,
  DialogClassListBox = 0x83,
  DialogClassComboBox = 0x85,
};

/// The template of a described dialog: the header with the font "MS Sans Serif" at 8
/// points, and items placed on the flowing layout. Texts are converted from the ANSI
/// code page.
class DialogTemplateWriter : public DialogTemplateBytes
{
public:
  DialogTemplateWriter();
  /// The header with an item count of 1, the title and the font, padded to 4 bytes.
  void WriteHeader(uint32_t style, int width, int height, const char *title);
  /// Places one item on the layout (wrapping to a new line when it does not fit) and
  /// writes it; style gets WS_CHILD and WS_VISIBLE.
  void AddDialogItem(const DialogClass &cls, const char *text, uint32_t style, LayoutState &layout, int width,
                     int height, int id);
};

/// The dialog's style without and with the minimize box.
constexpr uint32_t DialogStyle = 0x10C80854;
constexpr uint32_t DialogMinimizeBox = 0x00020000;

/// Reads the description into the template and the record's tables. Returns null, or
/// the text of the error that stopped it (the template is then of no use).
const char *BuildDialogTemplate(GameState &state, const GameArrayType &desc, DialogRecord &record,
                                DialogTemplateWriter &writer);
