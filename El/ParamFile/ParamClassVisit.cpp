// Visiting the entries of a class with those of its base classes.
#include "El/ParamFile/ParamClassVisit.hpp"

bool ForEachEntryInherited(const ParamClass &cls, const std::function<bool(const ParamEntryRef &)> &visit)
{
  AutoArray<const ParamClass *> chain; // the class, its base, the base's base ...
  for (const ParamClass *c = &cls; c; c = c->GetBaseClass()) chain.Add(c);
  for (int k = chain.Size() - 1; k >= 0; --k)
  {
    const ParamClass *c = chain[k];
    for (int i = 0; i < c->GetEntryCount(); ++i)
    {
      ParamEntryRef entry = c->GetEntry(i);
      if (!entry || entry.IsError()) continue;
      // An entry that a nearer class defines again is seen there.
      bool redefined = false;
      for (int j = 0; j < k && !redefined; ++j) redefined = chain[j]->IndexOf(entry->GetName()) >= 0;
      if (!redefined && visit(entry)) return true;
    }
  }
  return false;
}
