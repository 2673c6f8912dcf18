#pragma once
// The bytes of an in-memory dialog template, as the Windows dialog functions and
// property-sheet pages read them: a DLGTEMPLATE header or an extended DLGTEMPLATEEX one,
// then the item records. Little-endian 16-bit units; the header and each item end on a
// 4-byte boundary. The same bytes on every platform, so they can be checked anywhere.

#include <cstdint>
#include <vector>

/// A control's window class: a predefined atom (0x80 button, 0x81 edit, 0x82 static
/// ...), or a class name when atom is 0.
struct DialogClass
{
  uint16_t atom;
  const char *name;
};

class DialogTemplateBytes
{
public:
  /// Appends a text's UTF-16 units, the final zero included.
  typedef void (*WidenFunction)(const char *text, std::vector<uint16_t> &out);
  /// Each byte one unit: for texts of plain ASCII.
  static void WidenBytes(const char *text, std::vector<uint16_t> &out);

  explicit DialogTemplateBytes(WidenFunction widen = WidenBytes) : _widen(widen) {}

  /// The header (DLGTEMPLATE): extended style 0, at (0, 0), no menu, the system's dialog
  /// class, the title and the font; style is written as given.
  void WriteHeader(uint32_t style, int count, int width, int height, const char *title, int points,
                   const char *face);
  /// One item (DLGITEMTEMPLATE): extended style 0, style as given, no creation data.
  void WriteItem(const DialogClass &cls, const char *text, uint32_t style, int x, int y, int width, int height,
                 int id);

  /// The header of an extended template (DLGTEMPLATEEX) for count items: help ID and
  /// extended style 0, at (0, 0), no menu, the system's dialog class, the font at 8
  /// points, weight 400, not italic, character set 1.
  void WriteExtendedHeader(uint32_t style, int count, int width, int height, const char *title, const char *face);
  /// One item of an extended template (DLGITEMTEMPLATEEX), help ID and extended style 0;
  /// style is written as given.
  void AddExtendedItem(const DialogClass &cls, const char *text, uint32_t style, int x, int y, int width,
                       int height, int32_t id);

  /// Changes the item count and the style of the header (DLGTEMPLATE) already written.
  void SetItemCount(int count);
  void SetStyle(uint32_t style);

  const std::vector<uint8_t> &Bytes() const { return _bytes; }

private:
  void Word(uint16_t value);
  void Dword(uint32_t value);
  void Text(const char *text);
  void Align();
  /// The end of an item: its class, its text, no creation data, padding to 4 bytes.
  void ClassAndText(const DialogClass &cls, const char *text);

  WidenFunction _widen;
  std::vector<uint8_t> _bytes;
};
