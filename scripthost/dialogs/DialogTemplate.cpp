/*
 * Turns a dialog description, a script array of width, height, title and items, into a binary
 * dialog template and fills the dialog's record with its bound controls and events.
 * BuildDialogTemplate writes the header, then passes the items one by one to a DescriptionReader,
 * which moves a layout cursor and writes controls through DialogTemplateWriter. Controls get their
 * IDs in the order of the description, and an event belongs to the latest control that took such
 * an ID, so the order of items matters. The first error text ends the work; the item count and the
 * window style are set after the last item.
 */
#include "scripthost/dialogs/DialogTemplate.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"
#include "scripthost/dialogs/DialogRecord.hpp"
#include "scripthost/dialogs/DialogValues.hpp"
#include "scripthost/dialogs/DialogWindow.hpp"

#include <algorithm>
#include <cstring>

using DialogValues::ElementInt;
using DialogValues::ElementString;
using DialogValues::VariableText;

// --- Bytes ---------------------------------------------------------------------------

DialogTemplateWriter::DialogTemplateWriter() : DialogTemplateBytes(DialogWindow::AnsiToUtf16) {}

// The count of 1 is a placeholder. The font matters for the layout too, as the system derives the
// size of dialog units from it.
void DialogTemplateWriter::WriteHeader(uint32_t style, int width, int height, const char *title)
{
  // The item count is set at the end.
  DialogTemplateBytes::WriteHeader(style, 1, width, height, title, 8, "MS Sans Serif");
}

// Places an item at the cursor and moves the cursor past it, padding included. With hpad 2 and a
// right margin of 190, an item 50 wide at x 140 would reach 194 and so wraps to the next line. An
// item already at the left margin stays there however wide it is, since a new line would give it
// no more room.
void DialogTemplateWriter::AddDialogItem(const DialogClass &cls, const char *text, uint32_t style, LayoutState &layout,
                                         int width, int height, int id)
{
  if (layout.x != layout.left && layout.x + 2 * layout.hpad + width > layout.right)
  {
    // A new line; the line height is kept, so it grows over wrapped lines.
    layout.x = layout.left;
    layout.y += layout.lineHeight;
  }
  // WS_CHILD and WS_VISIBLE.
  WriteItem(cls, text, style | 0x50000000, layout.x + layout.hpad, layout.y + layout.vpad, width, height, id);

  // A combo box's height is that of its dropped-down list: its line takes 13 units.
  int cell = cls.atom == DialogClassComboBox ? 13 : height + 2 * layout.vpad;
  // Grows only; "break" and the start of a subframe set it back to 0.
  layout.lineHeight = std::max(layout.lineHeight, cell);
  layout.x += width + 2 * layout.hpad;
}

// --- The description -----------------------------------------------------------------

namespace
{

const DialogClass ButtonClass = {DialogClassButton, nullptr};
const DialogClass EditClass = {DialogClassEdit, nullptr};
const DialogClass StaticClass = {DialogClassStatic, nullptr};
const DialogClass ListBoxClass = {DialogClassListBox, nullptr};
const DialogClass ComboBoxClass = {DialogClassComboBox, nullptr};
// The common controls have no predefined atom and go by class name, so their classes must be
// registered before the dialog is created.
const DialogClass TrackbarClass = {0, "msctls_trackbar32"};
const DialogClass ListViewClass = {0, "SysListView32"};
const DialogClass ProgressClass = {0, "msctls_progress32"};

/// WS_GROUP and WS_TABSTOP: the first of a run of buttons starts a group.
constexpr uint32_t RunBits = 0x00030000;

/// How an item with a counter ID is written. Keywords are distinct, so the order in
/// which they are tried does not matter.
struct ControlKind
{
  const char *keyword;
  int needed;          ///< elements, keyword included
  DialogClass cls;
  // WS_CHILD and WS_VISIBLE are left out, as AddDialogItem adds them. For "dynlabel" and
  // "progressbar" the value is replaced by one made from the item's flags.
  uint32_t style;
  bool buttonLike;     ///< takes the run bits and sets the run mark
};

// clang-format off
const ControlKind ControlKinds[] = {
  {"dynlabel",         5, StaticClass,   0,          false},
  {"textline",         5, EditClass,     0x00830180, false},
  {"textarea",         5, EditClass,     0x00A31144, false},
  {"button",           4, ButtonClass,   0x2F00,     true},
  {"browse-button",    4, ButtonClass,   0x32F00,    false},
  {"check-box",        5, ButtonClass,   0x2D03,     true},
  {"radio-button",     6, ButtonClass,   0x2D09,     true},
  {"select",           5, ComboBoxClass, 0x00A30403, false},
  {"combo-edit",       5, ComboBoxClass, 0x00A30442, false},
  {"listbox",          5, ListBoxClass,  0x00B30181, false},
  {"multi-listbox",    5, ListBoxClass,  0x00B30189, false},
  {"extended-listbox", 5, ListBoxClass,  0x00B30981, false},
  {"vtrackbar",        8, TrackbarClass, 0x00000002, false},
  {"htrackbar",        8, TrackbarClass, 0x00020000, false},
  {"mclist",           5, ListViewClass, 0x00838009, false},
  {"progressbar",      4, ProgressClass, 0,          false},
};

// The position is the event code stored in the record, from "onenter" at 0 to "onexitchanged" at
// 7, so the order must match DialogEventCode.
const char *const EventNames[] = {"onenter", "onexit", "onchange", "onclick", "ondblclick",
                                  "onrclick", "onrdblclick", "onexitchanged"};
// clang-format on

class DescriptionReader
{
public:
  DescriptionReader(GameState &state, DialogRecord &record, DialogTemplateWriter &writer, int width)
    : _state(state), _record(record), _writer(writer)
  {
    // Keeps 10 units free at the right edge: a dialog 200 wide wraps at 190.
    _layout.right = width - 10;
  }

  /// One item; the error text that stops the description, or null.
  const char *Item(const GameArrayType &item);

  uint32_t Style() const { return _style; }
  int ItemCount() const { return _itemCount; }

private:
  GameState &_state;
  DialogRecord &_record;
  DialogTemplateWriter &_writer;
  LayoutState _layout;
  AutoArray<LayoutBlock> _blocks;
  uint32_t _style = DialogStyle;
  int _itemCount = 0;
  // The ID for the next control; the latest control has _nextId - 1, which is where events attach.
  int _nextId = DialogLimits::FirstControlId;
  // The item count just after the last button, or -1. While it equals _itemCount, the previous
  // item was a button and the run goes on: after a button as third item both are 3, and a label
  // then makes the count 4 and ends the run.
  int _runMark = -1;

  const char *Control(const GameArrayType &item, const ControlKind &kind);
  const char *FixedControl(const GameArrayType &item, const char *text, uint32_t style, int id, bool buttonLike,
                           const DialogClass &cls);
  const char *Event(int target, int code, const GameValue &value);
  void BeginBlock();
  /// "end-block" keeps the line height, "end-subframe" takes the saved one back.
  void PopBlock(bool lineHeight);
  void BeginSubframe(const GameArrayType &item);
  void EndSubframe();
};

// Writes a control with a counter ID and enters it in the record, where the window layer can find
// its name and description by that ID.
const char *DescriptionReader::Control(const GameArrayType &item, const ControlKind &kind)
{
  // Checked before anything is written, so a refused item leaves the template and the record as
  // they were.
  if (_nextId > DialogLimits::MaxControlId || _itemCount >= DialogLimits::MaxItems) return "Too many dialog items";
  const char *keyword = kind.keyword;
  uint32_t style = kind.style;
  RString text;
  RString name = ElementString(item, 3);
  if (!strcmp(keyword, "dynlabel"))
  {
    style = DialogValues::LabelStyle(ElementInt(item, 4)) | 0x00020000;
    text = VariableText(_state, name);
  }
  else if (!strcmp(keyword, "textline") || !strcmp(keyword, "textarea"))
  {
    style |= DialogValues::EditFlagStyle(ElementInt(item, 4));
    text = VariableText(_state, name);
  }
  else if (!strcmp(keyword, "combo-edit"))
  {
    text = VariableText(_state, name);
  }
  else if (!strcmp(keyword, "button"))
  {
    text = ElementString(item, 3);
    // The "#" marks a name that is no variable. A caption "Apply" gives "#Apply"; a fifth element
    // "go" gives "#go" instead.
    name = RString("#", item.Size() > 4 ? ElementString(item, 4) : text);
  }
  else if (!strcmp(keyword, "browse-button"))
  {
    text = "Browse";
    name = "#browse";
  }
  else if (!strcmp(keyword, "check-box") || !strcmp(keyword, "radio-button"))
  {
    // Here the caption comes first and the variable second, while the text kinds have the variable
    // at element 3.
    text = ElementString(item, 3);
    name = ElementString(item, 4);
  }
  else if (!strcmp(keyword, "progressbar"))
  {
    int flags = ElementInt(item, 4);
    style = (flags & 1 ? 0x1 : 0) | (flags & 2 ? 0x4 : 0);
  }
  if (kind.buttonLike && _runMark != _itemCount) style |= RunBits;

  int id = _nextId++;
  _writer.AddDialogItem(kind.cls, text, style, _layout, ElementInt(item, 1), ElementInt(item, 2), id);
  DialogControl control;
  control._id = id;
  control._name = name;
  control._desc = item;
  _record._controls.Add(control);
  ++_itemCount;
  // A browse button has the run bits in its table style and so always starts a group, yet it sets
  // the mark too: a plain button right after it joins that group.
  if (kind.buttonLike || !strcmp(keyword, "browse-button")) _runMark = _itemCount;
  return nullptr;
}

// Writes an item whose ID does not come from the counter: labels, frames and the closing buttons.
// It is not entered in the record and leaves _nextId alone, so an event described after it still
// goes to the last counted control.
const char *DescriptionReader::FixedControl(const GameArrayType &item, const char *text, uint32_t style, int id,
                                            bool buttonLike, const DialogClass &cls)
{
  if (_itemCount >= DialogLimits::MaxItems) return "Too many dialog items";
  if (buttonLike && _runMark != _itemCount) style |= RunBits;
  _writer.AddDialogItem(cls, text, style, _layout, ElementInt(item, 1), ElementInt(item, 2), id);
  ++_itemCount;
  if (buttonLike) _runMark = _itemCount;
  return nullptr;
}

const char *DescriptionReader::Event(int target, int code, const GameValue &value)
{
  DialogEvent event;
  event._id = target;
  event._code = code;
  event._value = value;
  // The table refuses a second entry with the same code and ID; the same event on two controls is
  // fine.
  if (!_record._events.Add(event)) return "One event defined twice.";
  return nullptr;
}

void DescriptionReader::BeginBlock()
{
  _blocks.Add({_layout.left, _layout.right, _layout.savedX, _layout.savedY, _layout.lineHeight});
  // From here wrapped lines and "break" return to the column where the block began; the right
  // margin stays.
  _layout.left = _layout.x;
  _runMark = -1;
}

void DescriptionReader::PopBlock(bool lineHeight)
{
  // An empty stack reports the array's failure and changes nothing.
  if (_blocks.Size() > 0)
  {
    const LayoutBlock &top = _blocks.Last();
    _layout.left = top.left;
    _layout.right = top.right;
    _layout.savedX = top.savedX;
    _layout.savedY = top.savedY;
    if (lineHeight) _layout.lineHeight = top.lineHeight;
  }
  _blocks.Delete(_blocks.Size() - 1);
  _runMark = -1;
}

// Moves the cursor into a frame just written by AddDialogItem. With hpad 2, a frame 100 wide
// placed from x 10 has its edge at 12 and leaves the cursor at 114. That is saved for the item
// after the frame; the contents start at 114 + 2 - 100 = 16 and wrap at 106, inside the right edge
// at 112.
void DescriptionReader::BeginSubframe(const GameArrayType &item)
{
  int width = ElementInt(item, 1);
  _blocks.Add({_layout.left, _layout.right, _layout.savedX, _layout.savedY, _layout.lineHeight});
  _layout.savedX = _layout.x;
  _layout.savedY = _layout.y;
  _layout.y += _layout.vpad + 10;
  _layout.x += _layout.hpad - width;
  _layout.left = _layout.x;
  _layout.right = _layout.x + width - 10;
  _layout.lineHeight = 0;
}

void DescriptionReader::EndSubframe()
{
  // The position is taken back before PopBlock, which overwrites savedX and savedY with those of
  // the enclosing subframe.
  _layout.y = _layout.savedY;
  _layout.x = _layout.savedX;
  PopBlock(true);
}

// Tries the keywords in turn. An unknown keyword, or a known one with too few elements, matches
// nothing and is passed over without an error, except for names beginning with "on" that carry a
// value.
const char *DescriptionReader::Item(const GameArrayType &item)
{
  int n = item.Size();
  RString keywordText = item[0].GetString();
  const char *keyword = keywordText;
  auto is = [&](const char *name, int needed) { return n >= needed && !strcmp(keyword, name); };

  if (is("label", 5))
  {
    uint32_t style = DialogValues::LabelStyle(ElementInt(item, 4)) | 0x00020000;
    return FixedControl(item, ElementString(item, 3), style, -1, false, StaticClass);
  }
  if (is("padding", 1) || is("margin", 1))
  {
    // Missing parameters leave their padding as it is.
    if (n > 1) _layout.hpad = ElementInt(item, 1);
    if (n > 2) _layout.vpad = ElementInt(item, 2);
    return nullptr;
  }
  if (is("break", 1))
  {
    _layout.y += _layout.lineHeight;
    _layout.x = _layout.left;
    // With the height at 0, a second "break" in a row moves nothing.
    _layout.lineHeight = 0;
    return nullptr;
  }
  if (is("begin-block", 1))
  {
    BeginBlock();
    return nullptr;
  }
  if (is("end-block", 1))
  {
    PopBlock(false);
    return nullptr;
  }
  if (is("move-to", 3))
  {
    _layout.x = ElementInt(item, 1);
    _layout.y = ElementInt(item, 2);
    return nullptr;
  }
  if (is("move-rel", 3))
  {
    _layout.x += ElementInt(item, 1);
    _layout.y += ElementInt(item, 2);
    return nullptr;
  }
  for (const ControlKind &kind : ControlKinds)
    if (is(kind.keyword, kind.needed)) return Control(item, kind);
  // IDs below FirstControlId close the dialog; 1 and 2 are the system's usual IDs for OK and
  // Cancel.
  if (is("ok-button", 3)) return FixedControl(item, "OK", 0x2F01, 1, true, ButtonClass);
  if (is("cancel-button", 3)) return FixedControl(item, "Cancel", 0x2F00, 2, true, ButtonClass);
  if (is("submit", 5)) return FixedControl(item, ElementString(item, 4), 0x2F01, ElementInt(item, 3), true, ButtonClass);
  if (is("begin-subframe", 4))
  {
    // The frame has to be written first, as BeginSubframe computes from the cursor it leaves
    // behind.
    if (const char *error = FixedControl(item, ElementString(item, 3), 0x00020107, -1, false, ButtonClass))
      return error;
    BeginSubframe(item);
    return nullptr;
  }
  if (is("end-subframe", 1))
  {
    EndSubframe();
    return nullptr;
  }
  if (n >= 2 && keyword[0] == 'o' && keyword[1] == 'n')
  {
    if (!strcmp(keyword, "onexitdlg")) return Event(DialogEventTarget, DialogOnExitDlg, item[1]);
    for (int code = 0; code < int(std::size(EventNames)); code++)
      if (!strcmp(keyword, EventNames[code])) return Event(_nextId - 1, code, item[1]);
    return "Unknown dialog event";
  }
  if (is("init", 2)) return Event(DialogEventTarget, DialogInit, item[1]);
  if (is("minimize-button", 1))
  {
    _style |= DialogMinimizeBox;
    _runMark = -1;
    return nullptr;
  }
  // Lets the next button start a new group even when it directly follows another.
  if (is("group-separator", 1)) _runMark = -1;
  return nullptr;
}

} // namespace

// Returns null on success. After an error the record may hold part of the controls and events and
// the template still has its placeholder count, so neither is fit for showing a dialog.
const char *BuildDialogTemplate(GameState &state, const GameArrayType &desc, DialogRecord &record,
                                DialogTemplateWriter &writer)
{
  if (desc.Size() < 3) return "Invalid parameter count";
  int width = DialogValues::Round(desc[0].GetScalar());
  int height = DialogValues::Round(desc[1].GetScalar());
  if (width < 1 || height < 1) return "Invalid dialog dimensions";
  writer.WriteHeader(DialogStyle, width, height, desc[2].GetString());

  DescriptionReader reader(state, record, writer, width);
  for (int i = 3; i < desc.Size(); i++)
  {
    if (desc[i].GetType() != GameArray) return "Invalid dialog item descriptor";
    const GameArrayType &item = desc[i].GetArray();
    // Item reads element 0 unchecked and relies on this test.
    if (item.Size() == 0) continue;
    if (const char *error = reader.Item(item)) return error;
  }
  writer.SetItemCount(reader.ItemCount());
  writer.SetStyle(reader.Style());
  return nullptr;
}
