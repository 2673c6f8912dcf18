// The level object: lifetime, tables, UV sets, named properties and masses.
#include "modellib/ObjectData.hpp"

#include <cstring>
#include <utility>

namespace KorvaneLib
{

ObjectData::ObjectData() : _sel(this), _hide(this), _lock(this), _mass(this)
{
  for (NamedSelection *&s : _namedSel) s = nullptr;
  for (NamedProperty *&p : _namedProp) p = nullptr;
  InitContent();
}

// Delegating to the default constructor first gives CopyFrom empty tables and null slots, which it
// can release and fill like those of any other level.
ObjectData::ObjectData(const ObjectData &src) : ObjectData()
{
  CopyFrom(src);
}

ObjectData &ObjectData::operator=(const ObjectData &src)
{
  if (this != &src)
  {
    // CopyFrom replaces only the slots that src uses, so this level's other selections and
    // properties would survive the assignment without this.
    ClearNamedSelectionsAndProperties();
    CopyFrom(src);
  }
  return *this;
}

ObjectData::~ObjectData()
{
  ReleasePhases(); // a phase held elsewhere no longer reports to this level
  ClearNamedSelectionsAndProperties();
  ClearUVSets();
}

// Someone else may still hold a reference to a phase, so each one is marked as unlisted before the
// list drops its own reference.
void ObjectData::ReleasePhases()
{
  for (Ref<AnimationPhase> &phase : _phases) phase->_listSlot = -1;
  _phases.Clear();
  _phaseTimes.Start();
}

// Resets the level to empty, but forgets the named selections and properties without deleting
// them. The caller must have freed them or handed them to another level first, as MoveFrom does;
// otherwise they leak.
void ObjectData::InitContent()
{
  _points.Clear();
  _normals.Clear();
  _faces.Clear();
  _sel.Clear();
  _hide.Clear();
  _lock.Clear();
  _mass.Clear();
  _sharpEdges.Clear();
  _dirty = false;
  _activePhase = -1;
  ResetNamedSlots(false);
  for (NamedProperty *&p : _namedProp) p = nullptr;
  ReleasePhases();
  // Set 0 is made only when it is missing, as in a new level or in one whose sets MoveFrom has
  // just taken.
  if (!GetUVSet(0)) AddUVSet(0);
  _activeUVSet = GetUVSet(0);
}

void ObjectData::ClearNamedSelectionsAndProperties()
{
  ResetNamedSlots(true);
  for (NamedProperty *&p : _namedProp)
  {
    delete p;
    p = nullptr;
  }
}

// A selection of src taken over by this level: src's content, this owner, validated.
static void TakeSelection(Selection &dst, const Selection &src, ObjectData *owner)
{
  dst = src;
  dst.SetOwner(owner);
  dst.Validate();
}

// Makes a deep copy of src. Points and faces are copied first because the selections are then
// validated with this level as their owner. Named entries keep their slot numbers, and slots that
// are empty in src are left as they are here.
void ObjectData::CopyFrom(const ObjectData &src)
{
  if (&src == this) return;
  _points = src._points;
  _faces = src._faces;
  _normals = src._normals;
  TakeSelection(_sel, src._sel, this);
  TakeSelection(_hide, src._hide, this);
  TakeSelection(_lock, src._lock, this);
  _mass = src._mass;
  _sharpEdges = src._sharpEdges;
  _dirty = src._dirty;
  for (int i = 0; i < MaxNamedSelections; ++i)
  {
    const NamedSelection *s = src._namedSel[i];
    if (!s) continue;
    FreeNamedSlot(i);
    PutNamedSelection(i, new NamedSelection(Selection(*s, this), s->Name()))->Trim();
  }
  for (int i = 0; i < MaxNamedProperties; ++i)
  {
    if (!src._namedProp[i]) continue;
    delete _namedProp[i];
    _namedProp[i] = new NamedProperty(*src._namedProp[i]);
  }
  ReleasePhases();
  for (const Ref<AnimationPhase> &phase : src._phases) ListPhase(new AnimationPhase(*phase, this));
  // The active phase is stored as an index, not a pointer, so it carries over as a number; the
  // loop above therefore goes through the phases in src's order.
  _activePhase = src._activePhase;
  ClearUVSets();
  for (int i = 0; i < src._uvSets.Size(); ++i)
  {
    ObjUVSet *set = new ObjUVSet(*src._uvSets[i], this);
    _uvSets.Add(set);
    // The active set is a pointer into src's list, so it is translated to the matching copy. If
    // src has no active set, the null left by ClearUVSets stays.
    if (src._uvSets[i] == src._activeUVSet) _activeUVSet = set;
  }
}

// A selection of src whose arrays this level takes over, validated as TakeSelection does.
static void TakeSelectionArrays(Selection &dst, Selection &src, ObjectData *owner)
{
  dst.Weights() = std::move(src.Weights());
  dst.FaceFlagArray() = std::move(src.FaceFlagArray());
  dst.SetOwner(owner);
  dst.Validate();
}

// Takes over src's arrays, named entries and UV sets instead of copying them; only the phases are
// copied. src ends as an empty but usable level with a fresh UV set 0.
void ObjectData::MoveFrom(ObjectData &src)
{
  if (&src == this) return;
  _points = std::move(src._points);
  _faces = std::move(src._faces);
  _normals = std::move(src._normals);
  TakeSelectionArrays(_sel, src._sel, this);
  TakeSelectionArrays(_hide, src._hide, this);
  TakeSelectionArrays(_lock, src._lock, this);
  _mass = src._mass; // shared until one side changes it; src drops its share below
  _sharpEdges = std::move(src._sharpEdges);
  _dirty = src._dirty;
  for (int i = 0; i < MaxNamedSelections; ++i)
  {
    NamedSelection *s = src._namedSel[i];
    if (!s) continue;
    FreeNamedSlot(i);
    // The object itself changes hands, so its owner must be changed too. Until InitContent runs,
    // src's slot still points at the same object, and nothing in between may free src's slots.
    s->SetOwner(this);
    PutNamedSelection(i, s)->Trim();
  }
  for (int i = 0; i < MaxNamedProperties; ++i)
  {
    if (!src._namedProp[i]) continue;
    delete _namedProp[i];
    _namedProp[i] = src._namedProp[i];
  }
  ReleasePhases();
  for (const Ref<AnimationPhase> &phase : src._phases) ListPhase(new AnimationPhase(*phase, this));
  _activePhase = src._activePhase;
  ClearUVSets();
  for (ObjUVSet *set : src._uvSets)
  {
    set->SetOwner(this);
    _uvSets.Add(set);
  }
  // The set objects themselves have moved, so unlike in CopyFrom the pointer stays valid without
  // translation.
  _activeUVSet = src._activeUVSet;
  // Emptying the list without deleting leaves the sets to this level, and makes InitContent create
  // a new set 0 for src.
  src._uvSets.Clear();
  src._activeUVSet = nullptr;
  // The selections and properties taken are forgotten there, not freed.
  src.InitContent();
}

// Appends n zeroed points and returns the index of the first: with 8 points and n = 4 it returns 8
// and the new ones are 8 to 11. Selections, masses and phases hold data per point, so they are
// brought to the new count here. For n of zero or less nothing changes and the current count is
// returned.
int ObjectData::ReservePoints(int n)
{
  int first = _points.Size();
  if (n <= 0) return first;
  _points.Resize(first + n);
  for (int i = first; i < first + n; ++i) _points[i] = ObjPoint();
  ForEachWholeSelection([](Selection &s) { s.ValidatePoints(); });
  _mass.ResizeToOwner();
  for (Ref<AnimationPhase> &phase : _phases) phase->ResizeToOwner();
  return first;
}

int ObjectData::ReserveFaces(int n)
{
  int first = _faces.Size();
  if (n <= 0) return first;
  _faces.Resize(first + n);
  ForEachWholeSelection([](Selection &s) { s.ValidateFaces(); });
  return first;
}

// Sets aside capacity only; the number of faces stays the same, and the face array is never
// shrunk.
void ObjectData::ReserveFaceRoom(int n)
{
  if (_faces.MaxSize() < n) _faces.Realloc(n);
  for (ObjUVSet *set : _uvSets) set->ReserveFaceRoom(n);
}

// The reference points into the normals array, so adding another normal may move the array and
// leave it dangling.
Vector3P &ObjectData::NewNormal()
{
  return _normals[AddNormal(Vector3P(0, 1, 0))];
}

int ObjectData::AddNormal(const Vector3P &normal)
{
  return _normals.Add(normal);
}

// Named selections ---------------------------------------------------------------

const char *ObjectData::NamedSelectionName(int slot) const
{
  if (slot < 0 || slot >= MaxNamedSelections || !_namedSel[slot]) return nullptr;
  return _namedSel[slot]->Name();
}

// Returns the lowest slot holding the name, or -1, from the name index instead of a scan. A null
// name is looked up as an empty one.
int ObjectData::FindNamedSelection(const char *name) const
{
  auto found = _namedIndex.find(name ? name : "");
  return found != _namedIndex.end() ? found->second.first : -1;
}

NamedSelection *ObjectData::GetNamedSelectionByName(const char *name)
{
  int slot = FindNamedSelection(name);
  return slot >= 0 ? _namedSel[slot] : nullptr;
}

const NamedSelection *ObjectData::GetNamedSelectionByName(const char *name) const
{
  int slot = FindNamedSelection(name);
  return slot >= 0 ? _namedSel[slot] : nullptr;
}

// Every slot below _namedSelFree is taken, so the search can start there. It returns -1 when all
// slots are in use.
int ObjectData::FreeNamedSelectionSlot() const
{
  for (int i = _namedSelFree; i < MaxNamedSelections; ++i)
    if (!_namedSel[i]) return i;
  return -1;
}

NamedSelection *ObjectData::CreateNamedSelection(int slot, const char *name)
{
  if (slot < 0 || slot >= MaxNamedSelections) return nullptr;
  FreeNamedSlot(slot);
  return PutNamedSelection(slot, new NamedSelection(this, name));
}

// Takes ownership of sel. The slot must be empty: overwriting an occupied one would leak its
// selection and leave the index counting it.
NamedSelection *ObjectData::PutNamedSelection(int slot, NamedSelection *sel)
{
  _namedSel[slot] = sel;
  if (slot >= _namedSelEnd) _namedSelEnd = slot + 1;
  while (_namedSelFree < MaxNamedSelections && _namedSel[_namedSelFree]) ++_namedSelFree;
  // The index keeps, per name, the lowest slot and the number of slots. A new name starts with
  // count 0 and is raised to 1 below; the same name in slots 7 and then 3 ends as first 3, count
  // 2.
  auto [entry, added] = _namedIndex.try_emplace(sel->Name().Data(), NamedSlots{slot, 0});
  if (slot < entry->second.first) entry->second.first = slot;
  ++entry->second.count;
  return sel;
}

// Deletes the selection in a slot and repairs the name index and the free mark. An empty slot is
// left alone, so callers need not check first.
void ObjectData::FreeNamedSlot(int slot)
{
  NamedSelection *sel = _namedSel[slot];
  if (!sel) return;
  auto entry = _namedIndex.find(sel->Name().Data());
  if (--entry->second.count == 0) _namedIndex.erase(entry);
  else if (entry->second.first == slot)
  {
    // the next slot of the same name becomes the first
    int next = slot + 1;
    // The count is still above zero, so another slot holds this name, and it lies higher because
    // first was the lowest. The scan can therefore stop at the last slot without testing it. With
    // the name in slots 3 and 7, freeing 3 makes 7 the first.
    while (next < MaxNamedSelections - 1 && (!_namedSel[next] || std::strcmp(_namedSel[next]->Name(), sel->Name()) != 0))
      ++next;
    entry->second.first = next;
  }
  // Deleted only now, because the index lookup and the scan above read its name.
  delete sel;
  _namedSel[slot] = nullptr;
  // Lowering the mark keeps the rule that no empty slot lies below it.
  if (slot < _namedSelFree) _namedSelFree = slot;
}

// With own set the selections are deleted; without it the pointers are only dropped, for slots
// whose objects now belong to another level.
void ObjectData::ResetNamedSlots(bool own)
{
  for (NamedSelection *&s : _namedSel)
  {
    if (own) delete s;
    s = nullptr;
  }
  _namedSelEnd = 0;
  _namedSelFree = 0;
  _namedIndex.clear();
}

// Named properties ---------------------------------------------------------------

const char *ObjectData::GetNamedProperty(const char *name) const
{
  // The returned text lies inside the property record, so it is valid only until that property is
  // deleted or the level is cleared.
  for (const NamedProperty *p : _namedProp)
    if (p && EqualNoCaseAscii(p->name, name)) return p->value;
  return nullptr;
}

// A match that differs only in ASCII case has its value overwritten and keeps its stored spelling.
// Otherwise the first empty slot is used, and false means that no slot is left.
bool ObjectData::SetNamedProperty(const char *name, const char *value)
{
  for (NamedProperty *p : _namedProp)
    if (p && EqualNoCaseAscii(p->name, name))
    {
      CopyPropertyField(p->value, value);
      _dirty = true;
      return true;
    }
  for (NamedProperty *&p : _namedProp)
    if (!p)
    {
      p = new NamedProperty;
      CopyPropertyField(p->name, name);
      CopyPropertyField(p->value, value);
      _dirty = true;
      return true;
    }
  return false;
}

bool ObjectData::DeleteNamedProperty(const char *name)
{
  for (NamedProperty *&p : _namedProp)
    if (p && EqualNoCaseAscii(p->name, name))
    {
      delete p;
      p = nullptr;
      _dirty = true;
      return true;
    }
  return false;
}

const char *ObjectData::GetNamedPropertyName(int slot) const
{
  const NamedProperty *p = GetNamedPropertyRecord(slot);
  return p ? p->name : nullptr;
}

const char *ObjectData::GetNamedPropertyValue(int slot) const
{
  const NamedProperty *p = GetNamedPropertyRecord(slot);
  return p ? p->value : nullptr;
}

const NamedProperty *ObjectData::GetNamedPropertyRecord(int slot) const
{
  if (slot < 0 || slot >= MaxNamedProperties) return nullptr;
  return _namedProp[slot];
}

// UV sets --------------------------------------------------------------------------

ObjUVSet *ObjectData::GetUVSet(int id)
{
  for (ObjUVSet *set : _uvSets)
    if (set->GetId() == id) return set;
  return nullptr;
}

const ObjUVSet *ObjectData::GetUVSet(int id) const
{
  for (const ObjUVSet *set : _uvSets)
    if (set->GetId() == id) return set;
  return nullptr;
}

bool ObjectData::SetActiveUVSet(int id)
{
  ObjUVSet *set = GetUVSet(id);
  if (!set) return false;
  _activeUVSet = set;
  return true;
}

// An id of -1 asks for the lowest free one: with sets 0, 1 and 3 the new set gets 2. An id already
// in use gives null. The active set does not change.
ObjUVSet *ObjectData::AddUVSet(int id)
{
  if (id == -1)
  {
    // The lowest free id: among n sets one of 0..n is free.
    for (int candidate = 0; candidate <= _uvSets.Size(); ++candidate)
      if (!GetUVSet(candidate)) return AppendUVSet(candidate);
    return nullptr;
  }
  if (GetUVSet(id)) return nullptr;
  return AppendUVSet(id);
}

ObjUVSet *ObjectData::AppendUVSet(int id)
{
  ObjUVSet *set = new ObjUVSet(this, id);
  _uvSets.Add(set);
  return set;
}

bool ObjectData::DeleteUVSet(int id)
{
  if (id == 0) return false;
  for (int i = 0; i < _uvSets.Size(); ++i)
  {
    ObjUVSet *set = _uvSets[i];
    if (set->GetId() != id) continue;
    _uvSets.Delete(i);
    // Set 0 cannot be deleted, which is why it can serve as the fallback when the active set goes.
    if (_activeUVSet == set) _activeUVSet = GetUVSet(0);
    delete set;
    return true;
  }
  return false;
}

// Renumbers the active set, swapping ids with a set that already has the wanted one so that ids
// stay unique: with 2 active and 5 requested, the old 5 becomes 2. Set 0 cannot be renumbered
// while active, but requesting 0 from another set swaps the two.
bool ObjectData::ChangeActiveUVSetId(int id)
{
  if (id < 0 || !_activeUVSet || _activeUVSet->GetId() == 0) return false;
  for (ObjUVSet *set : _uvSets)
    if (set != _activeUVSet && set->GetId() == id)
    {
      set->SetId(_activeUVSet->GetId());
      break;
    }
  _activeUVSet->SetId(id);
  return true;
}

// Leaves the level without any set, not even set 0, so a caller that goes on using the level must
// add sets and choose the active one.
void ObjectData::ClearUVSets()
{
  for (ObjUVSet *set : _uvSets) delete set;
  _uvSets.Clear();
  _activeUVSet = nullptr;
}

// Masses ---------------------------------------------------------------------------

float ObjectData::GetTotalMass() const
{
  float total = 0;
  for (float m : _mass.Values()) total += m;
  return total;
}

Vector3P ObjectData::GetMassCenter() const
{
  Vector3P sum(0, 0, 0);
  float total = GetTotalMass();
  // A total of zero would make the division below meaningless, so the origin is returned.
  if (_mass.Size() == 0 || total == 0) return sum;
  float r = 1.0f / total;
  int n = _mass.Size() < NPoints() ? _mass.Size() : NPoints();
  for (int i = 0; i < n; ++i) sum += _points[i].Position() * _mass[i] * r;
  return sum;
}

} // namespace KorvaneLib
