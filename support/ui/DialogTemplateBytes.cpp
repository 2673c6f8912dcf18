/*
 * Builds a dialog template by appending to one byte vector, with Word fixing the byte order of all
 * 16- and 32-bit values. A header call empties the vector, so it comes first; items follow in
 * order and must be of the same form, plain or extended, as the header. The item count is written
 * as given, not counted from the items.
 */
#include "support/ui/DialogTemplateBytes.hpp"

void DialogTemplateBytes::WidenBytes(const char *text, std::vector<uint16_t> &out)
{
  // Going through unsigned char stops sign extension: byte 0xE9 gives 0x00E9, not 0xFFE9.
  for (; *text; ++text) out.push_back(uint16_t(static_cast<unsigned char>(*text)));
  out.push_back(0);
}

void DialogTemplateBytes::Word(uint16_t value)
{
  _bytes.push_back(uint8_t(value));
  _bytes.push_back(uint8_t(value >> 8));
}

void DialogTemplateBytes::Dword(uint32_t value)
{
  Word(uint16_t(value));
  Word(uint16_t(value >> 16));
}

void DialogTemplateBytes::Text(const char *text)
{
  // The widening function supplies the final zero; an empty text is thus a single zero word.
  std::vector<uint16_t> wide;
  _widen(text, wide);
  for (uint16_t unit : wide) Word(unit);
}

void DialogTemplateBytes::Align()
{
  while (_bytes.size() % 4) _bytes.push_back(0);
}

void DialogTemplateBytes::ClassAndText(const DialogClass &cls, const char *text)
{
  // 0xFFFF tells the reader that an atom follows instead of a name. With an atom set, name is not
  // read and may be null.
  if (cls.atom)
  {
    Word(0xFFFF);
    Word(cls.atom);
  }
  else
  {
    Text(cls.name);
  }
  Text(text);
  Word(0); // no creation data
  Align();
}

void DialogTemplateBytes::WriteHeader(uint32_t style, int count, int width, int height, const char *title,
                                      int points, const char *face)
{
  _bytes.clear();
  Dword(style);
  Dword(0);                // extended style
  Word(uint16_t(count));
  Word(0);                 // x
  Word(0);                 // y
  Word(uint16_t(width));
  Word(uint16_t(height));
  Word(0);                 // no menu
  Word(0);                 // the system's dialog class
  Text(title);
  // Readers expect the font fields only when style has DS_SETFONT, so the caller must include it.
  Word(uint16_t(points));
  Text(face);
  Align();
}

void DialogTemplateBytes::WriteItem(const DialogClass &cls, const char *text, uint32_t style, int x, int y,
                                    int width, int height, int id)
{
  Dword(style);
  Dword(0);                // extended style
  // Negative positions keep their 16-bit pattern: -1 is written as 0xFFFF.
  Word(uint16_t(x));
  Word(uint16_t(y));
  Word(uint16_t(width));
  Word(uint16_t(height));
  Word(uint16_t(id));
  ClassAndText(cls, text);
}

void DialogTemplateBytes::SetItemCount(int count)
{
  // The count follows two 4-byte styles, so it sits at offset 8; 300 (0x012C) is stored as 2C 01.
  // A plain header must already be written.
  _bytes[8] = uint8_t(count);
  _bytes[9] = uint8_t(count >> 8);
}

void DialogTemplateBytes::SetStyle(uint32_t style)
{
  // An extended header keeps its version and signature in these four bytes, and its style at
  // offset 12.
  for (int i = 0; i < 4; i++) _bytes[i] = uint8_t(style >> (8 * i));
}

void DialogTemplateBytes::WriteExtendedHeader(uint32_t style, int count, int width, int height, const char *title,
                                              const char *face)
{
  _bytes.clear();
  Word(1);                 // version
  Word(0xFFFF);            // the extended template's signature
  Dword(0);                // help ID
  Dword(0);                // extended style
  Dword(style);
  Word(uint16_t(count));
  Word(0);                 // x
  Word(0);                 // y
  Word(uint16_t(width));
  Word(uint16_t(height));
  Word(0);                 // no menu
  Word(0);                 // the system's dialog class
  Text(title);
  Word(8);                 // point size
  Word(400);               // weight
  _bytes.push_back(0);     // not italic
  _bytes.push_back(1);     // character set
  Text(face);
  Align();
}

void DialogTemplateBytes::AddExtendedItem(const DialogClass &cls, const char *text, uint32_t style, int x, int y,
                                          int width, int height, int32_t id)
{
  Dword(0);                // help ID
  Dword(0);                // extended style
  Dword(style);
  Word(uint16_t(x));
  Word(uint16_t(y));
  Word(uint16_t(width));
  Word(uint16_t(height));
  // The id takes 32 bits here, against 16 in a plain item, so -1 becomes 0xFFFFFFFF.
  Dword(uint32_t(id));
  ClassAndText(cls, text);
}
