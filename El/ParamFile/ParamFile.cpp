/*
 * Holds what a config tree needs once per file: the evaluator, which the file owns and deletes,
 * and the list of classes that may be unloaded, which it only links. The unload count must change
 * together with the list, because the memory estimate is worked out from it.
 */
#include "El/ParamFile/ParamFile.hpp"

#include "El/QStream/QOStream.hpp"

#include <cstring>

ParamFile::~ParamFile()
{
  // The member classes leave the list here, while this object is still whole.
  while (ParamClass *cls = _unloadList.First()) RemoveFromUnloadList(cls);
  delete _evaluator;
  _evaluator = nullptr;
}

void ParamFile::SetEvaluator(Evaluator *evaluator)
{
  // Setting the same evaluator again must do nothing, or the file would keep a pointer it has just
  // deleted.
  if (evaluator == _evaluator) return;
  delete _evaluator;
  _evaluator = evaluator;
}

RString ParamFile::EvaluateString(const char *expression) const
{
  RString result;
  if (_evaluator) _evaluator->EvaluateString(result, expression);
  return result;
}

void ParamFile::SaveText(QOStream &f, int indent, const char *eol) const
{
  for (int i = 0; i < GetEntryCount(); i++)
  {
    ParamEntryRef entry = GetEntry(i);
    entry->SaveText(f, indent, eol);
  }
}

RString ParamFile::GetDebugText() const
{
  const char *name = _name.Data();
  // Cuts at the last backslash, else after a drive letter: "cfg\a.cpp" and "C:a.cpp" both give
  // "a.cpp".
  const char *slash = strrchr(name, '\\');
  if (slash) return RString(slash + 1);
  if (((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')) && name[1] == ':')
    return RString(name + 2);
  return RString(name);
}

void ParamFile::AddToUnloadList(ParamClass *cls)
{
  if (cls->IsInList()) return;
  _unloadList.Add(cls);
  _unloadCount++;
}

void ParamFile::RemoveFromUnloadList(ParamClass *cls)
{
  // A class that is not linked must not lower the count.
  if (!cls->IsInList()) return;
  cls->TLinkBidir<0>::Unlink();
  _unloadCount--;
}
