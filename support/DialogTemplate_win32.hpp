#pragma once
// A dialog template (DLGTEMPLATE and DLGITEMTEMPLATE records) written into memory, for
// dialogs and property-sheet pages built without resource files.

#include <windows.h>

#include <vector>

class DialogTemplate
{
public:
  DialogTemplate(DWORD style, int items, short cx, short cy, const char *title, WORD points, const char *font)
  {
    Dword(style | DS_SETFONT);
    Dword(0); // extended style
    Word(WORD(items));
    Coordinates(0, 0, cx, cy);
    Word(0); // no menu
    Word(0); // the standard dialog class
    Text(title);
    Word(points);
    Text(font);
  }

  /// One item of a predefined class (0x80 button, 0x81 edit, 0x82 static); WS_VISIBLE
  /// is added unless hidden.
  void Item(WORD classAtom, DWORD style, short x, short y, short cx, short cy, WORD id, const char *text,
            bool hidden = false)
  {
    while (_words.size() % 2) Word(0); // items start on 4-byte boundaries
    Dword(style | WS_CHILD | (hidden ? 0 : WS_VISIBLE));
    Dword(0);
    Coordinates(x, y, cx, cy);
    Word(id);
    Word(0xFFFF);
    Word(classAtom);
    Text(text);
    Word(0); // no creation data
  }

  /// One item of a window class given by name (a common control).
  void ItemNamed(const char *className, DWORD style, short x, short y, short cx, short cy, WORD id, const char *text)
  {
    while (_words.size() % 2) Word(0);
    Dword(style | WS_CHILD | WS_VISIBLE);
    Dword(0);
    Coordinates(x, y, cx, cy);
    Word(id);
    Text(className);
    Text(text);
    Word(0);
  }

  const DLGTEMPLATE *Data() const { return reinterpret_cast<const DLGTEMPLATE *>(_words.data()); }

private:
  void Word(WORD w) { _words.push_back(w); }
  void Dword(DWORD d)
  {
    Word(LOWORD(d));
    Word(HIWORD(d));
  }
  void Coordinates(short x, short y, short cx, short cy)
  {
    Word(WORD(x));
    Word(WORD(y));
    Word(WORD(cx));
    Word(WORD(cy));
  }
  /// Template texts are plain ASCII (placeholders are localised at run time).
  void Text(const char *text)
  {
    for (; *text; ++text) Word(WORD(static_cast<unsigned char>(*text)));
    Word(0);
  }

  std::vector<WORD> _words;
};

enum : WORD
{
  ButtonClass = 0x80,
  EditClass = 0x81,
  StaticClass = 0x82,
};
