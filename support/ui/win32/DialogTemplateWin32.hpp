#pragma once
// A dialog template (DLGTEMPLATE and DLGITEMTEMPLATE records) written into memory, for
// dialogs and property-sheet pages built without resource files. Texts are plain ASCII
// (placeholders are localised at run time).

#include <windows.h>

#include "support/ui/DialogTemplateBytes.hpp"

class DialogTemplate
{
public:
  DialogTemplate(DWORD style, int items, short cx, short cy, const char *title, WORD points, const char *font)
  {
    _bytes.WriteHeader(style | DS_SETFONT, items, cx, cy, title, points, font);
  }

  /// One item of a predefined class (0x80 button, 0x81 edit, 0x82 static); WS_VISIBLE
  /// is added unless hidden.
  void Item(WORD classAtom, DWORD style, short x, short y, short cx, short cy, WORD id, const char *text,
            bool hidden = false)
  {
    _bytes.WriteItem({classAtom, nullptr}, text, style | WS_CHILD | (hidden ? 0 : WS_VISIBLE), x, y, cx, cy, id);
  }

  /// One item of a window class given by name (a common control).
  void ItemNamed(const char *className, DWORD style, short x, short y, short cx, short cy, WORD id, const char *text)
  {
    _bytes.WriteItem({0, className}, text, style | WS_CHILD | WS_VISIBLE, x, y, cx, cy, id);
  }

  const DLGTEMPLATE *Data() const { return reinterpret_cast<const DLGTEMPLATE *>(_bytes.Bytes().data()); }

private:
  DialogTemplateBytes _bytes;
};

enum : WORD
{
  ButtonClass = 0x80,
  EditClass = 0x81,
  StaticClass = 0x82,
};
