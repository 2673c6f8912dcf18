#include "El/Stringtable/StringtableCsv.hpp"

#include "El/QStream/QIStream.hpp"
#include "support/base/AppFrame.hpp"

namespace
{

bool EqualNoCase(const char *a, const char *b)
{
  return MapClassTraitsNoCase<StringtableItem>::CmpKey(a, b) == 0;
}

/// Collects the kept bytes of one field.
class Field
{
  char _text[StringtableMaxField + 1];
  int _length = 0;

public:
  void Clear() { _length = 0; }
  void Add(int c)
  {
    if (_length < StringtableMaxField) _text[_length++] = char(c);
  }
  RString Text() const { return RString(_text, _length); }
  bool IsEmpty() const { return _length == 0; }
  const char *CStr()
  {
    _text[_length] = 0;
    return _text;
  }
};

bool IsLineEnd(int c) { return c == '\r' || c == '\n'; }

/// Reads one field; a comma after it is read too, a line end is not.
void ReadField(QIStream &in, Field &field)
{
  field.Clear();
  int c;
  do
    c = in.Get();
  while (c == ' ' || c == '\t');
  if (c == '"')
  {
    for (;;)
    {
      c = in.Get();
      if (c < 0) return;
      if (c == '"')
      {
        c = in.Get();
        if (c != '"') break;
      }
      field.Add(c);
    }
    // Whatever stands between the closing quote and the end of the field is dropped.
    while (c >= 0 && c != ',' && !IsLineEnd(c)) c = in.Get();
  }
  else
    for (; c >= 0 && c != ',' && !IsLineEnd(c); c = in.Get()) field.Add(c);
  if (IsLineEnd(c)) in.UnGet();
}

/// Skips the rest of a line with its line end (CR, LF or CR LF); false at the end.
bool SkipLine(QIStream &in)
{
  for (;;)
  {
    int c = in.Get();
    if (c < 0) return false;
    if (c == '\n') return true;
    if (c == '\r')
    {
      int next = in.Get();
      if (next >= 0 && next != '\n') in.UnGet();
      return true;
    }
  }
}

bool AtEnd(QIStream &in)
{
  if (in.Get() < 0) return true;
  in.UnGet();
  return false;
}

} // namespace

void ReadStringtableCsv(QIStream &in, Stringtable &table, const char *language)
{
  Field field;
  bool header = false;
  while (!AtEnd(in))
  {
    ReadField(in, field);
    if (EqualNoCase(field.CStr(), "LANGUAGE"))
    {
      header = true;
      break;
    }
    SkipLine(in);
  }
  if (!header) return;

  int column = -1;
  for (int i = 0;; i++)
  {
    ReadField(in, field);
    if (field.IsEmpty()) break;
    if (column < 0 && EqualNoCase(field.CStr(), language)) column = i;
  }
  SkipLine(in);
  if (column < 0)
  {
    ErrorMessage("Unsupported language %s in stringtable", language);
    column = 0;
  }

  while (!AtEnd(in))
  {
    ReadField(in, field);
    RString name = field.Text();
    if (!name.IsEmpty() && !EqualNoCase(name, "COMMENT"))
    {
      for (int i = 0; i <= column; i++) ReadField(in, field);
      if (!table.Add(name, field.Text())) ErrorMessage("Item %s listed twice", name.Data());
    }
    SkipLine(in);
  }
}
