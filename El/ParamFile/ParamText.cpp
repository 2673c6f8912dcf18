// Config text output: every entry and item writes itself as the parser reads it back.

#include "El/ParamFile/ParamArray.hpp"
#include "El/ParamFile/ParamClass.hpp"
#include "El/QStream/QOStream.hpp"
#include "support/base/NumberText.hpp"

namespace
{
/// An item that the one-line form can hold: a non-empty text that reads wholly as a number.
bool IsNumberItem(const IParamArrayValue &item)
{
  if (item.IsArray()) return false;
  RString text = item.GetString();
  if (text.IsEmpty()) return false;
  char *end;
  NumText::Strtod(text, &end);
  return *end == 0 && end != text.Data();
}
} // namespace

void ParamClass::SaveText(QOStream &f, int indent, const char *eol) const
{
  ParamWriteIndent(f, indent);
  f << "class " << _name.Data();
  if (_base) f << ": " << _base->GetName().Data();
  f << eol;
  ParamWriteIndent(f, indent);
  f << "{" << eol;
  // The count is read again after every member: writing loads placeholders.
  for (int i = 0; i < _entries.Size(); i++)
  {
    ParamEntryRef member = ParamClass::GetEntry(i);
    member->SaveText(f, indent + 1, eol);
  }
  ParamWriteIndent(f, indent);
  f << "};" << eol;
}

void ParamClassDecl::SaveText(QOStream &f, int indent, const char *eol) const
{
  ParamWriteIndent(f, indent);
  f << "class " << _name.Data() << ";" << eol;
}

void ParamClassDelete::SaveText(QOStream &f, int indent, const char *eol) const
{
  ParamWriteIndent(f, indent);
  f << "delete " << _name.Data() << ";" << eol;
}

void ParamRawArray::SaveItems(QOStream &f, int indent, const char *eol) const
{
  bool simple = true;
  for (int i = 0; i < _value.Size() && simple; i++) simple = IsNumberItem(*_value[i]);
  if (simple)
  {
    f.Put('{');
    for (int i = 0; i < _value.Size(); i++)
    {
      if (i > 0) f.Put(',');
      _value[i]->SaveText(f, indent, eol);
    }
    f.Put('}');
    return;
  }
  f << eol;
  ParamWriteIndent(f, indent);
  f << "{" << eol;
  for (int i = 0; i < _value.Size(); i++)
  {
    ParamWriteIndent(f, indent + 1);
    _value[i]->SaveText(f, indent, eol);
    if (i + 1 < _value.Size()) f.Put(',');
    f << eol;
  }
  ParamWriteIndent(f, indent);
  f.Put('}');
}

void ParamArray::SaveText(QOStream &f, int indent, const char *eol) const
{
  ParamWriteIndent(f, indent);
  f << _name.Data() << "[]=";
  SaveItems(f, indent, eol);
  f.Put(';');
  f << eol;
}
