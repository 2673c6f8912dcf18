// The level's named-selection slots.
#include "modellib/ObjectData.hpp"

namespace KorvaneLib
{

bool ObjectData::SaveNamedSelection(const char *name, const Selection *sel)
{
  if (!sel) sel = &_sel;
  int slot = FindNamedSelection(name);
  // the copy always belongs to this level, so a selection of another level passed by
  // mistake cannot leave a named slot pointing at a level that may go away
  if (slot >= 0)
  {
    static_cast<Selection &>(*_namedSel[slot]) = *sel;
    _namedSel[slot]->SetOwner(this);
    return false;
  }
  slot = FreeNamedSelectionSlot();
  if (slot < 0) return false;
  PutNamedSelection(slot, new NamedSelection(*sel, name))->SetOwner(this);
  return true;
}

bool ObjectData::UseSelection(int mode, const Selection &sel)
{
  if (mode == 1) _sel += sel;
  else if (mode == 2) _sel -= sel;
  else if (&sel != &_sel)
  {
    _sel = sel;
    _sel.SetOwner(this); // the current selection stays this level's
    _sel.Extend(); // a named selection may hold fewer entries than the level has
  }
  return true;
}

bool ObjectData::UseNamedSelection(const char *name)
{
  const NamedSelection *s = GetNamedSelectionByName(name);
  if (!s) return false;
  return UseSelection(0, *s);
}

bool ObjectData::DeleteNamedSelection(const char *name)
{
  int slot = FindNamedSelection(name);
  if (slot < 0) return false;
  FreeNamedSlot(slot);
  return true;
}

} // namespace KorvaneLib
