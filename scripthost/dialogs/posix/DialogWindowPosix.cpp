// The window layer where there are no windows: dialogs and message boxes are reported
// as not shown and answer as if cancelled; no window carries a record, so every command
// that needs the current dialog fails before it reaches the other operations here.

#include "scripthost/dialogs/DialogWindow.hpp"

#include "scripthost/dialogs/DialogLimits.hpp"
#include "support/base/AppFrame.hpp"

namespace DialogWindow
{

void AnsiToUtf16(const char *text, std::vector<uint16_t> &out)
{
  // Windows-1252, the ANSI code page the programs meet: 0x80 to 0x9F differ from Latin-1.
  static const uint16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p)
    out.push_back(*p >= 0x80 && *p < 0xA0 ? high[*p - 0x80] : uint16_t(*p));
  out.push_back(0);
}

int RunDialog(GameState &, const std::vector<uint8_t> &, DialogRecord &, Handle, const char *title)
{
  WarningMessage("No windows here: the dialog \"%s\" is not shown", title);
  return DialogLimits::CancelId;
}

int ShowMessageBox(Handle, const char *text, const char *, int)
{
  WarningMessage("No windows here: the message \"%s\" is not shown", text);
  return DialogLimits::CancelId;
}

bool ShowConsole(bool)
{
  return false;
}

void SetWaitCursor() {}

DialogRecord *RecordOf(Handle)
{
  return nullptr;
}

int EnableControl(Handle, int, bool)
{
  return -1;
}

int ShowControl(Handle, int, bool)
{
  return -1;
}

bool FocusControl(Handle, int)
{
  return false;
}

void Repaint(Handle) {}
void EndModal(Handle, int) {}
void PumpMessages(Handle) {}

int UnlockParent(Handle, GameState *)
{
  return 0;
}

void MapDialogSize(Handle, int width, int height, int &outWidth, int &outHeight)
{
  outWidth = width;
  outHeight = height;
}

void MoveDialog(Handle, int, int) {}
void SizeDialog(Handle, int, int) {}

void DialogRect(Handle, int rect[4])
{
  rect[0] = rect[1] = rect[2] = rect[3] = 0;
}

void WorkArea(Handle, int rect[4])
{
  rect[0] = rect[1] = rect[2] = rect[3] = 0;
}

void UpdateControlsFromVariable(DialogRecord &, Handle, const char *) {}
void ReloadListItems(Handle, DialogRecord &, const char *, const GameArrayType &) {}
void ReadControlValue(Handle, int, DialogRecord &) {}
void ReadAllControlValues(Handle) {}

int ListRowCount(Handle, int)
{
  return 0;
}

void ListInsertEmptyRow(Handle, int, int) {}
void ListSetText(Handle, int, int, int, const char *) {}
void ListDeleteRow(Handle, int, int) {}

bool StartTimer(Handle, int, uint32_t)
{
  return false;
}

bool StopTimer(Handle, int)
{
  return false;
}

} // namespace DialogWindow
