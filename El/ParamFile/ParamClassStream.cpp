// Locks, loading and unloading of streamed classes, soft-link identity, placeholders and
// the source that never unloads.

#include "El/ParamFile/ParamClass.hpp"
#include "El/ParamFile/ParamFile.hpp"

#include <cstdint>

namespace
{
// Takes the caller's file and line, so the message names the place of the check and not this
// helper. A negative offset, such as the -1 a new placeholder starts with, means no stored body
// was recorded.
void AssertOffset(int offset, const char *file, int line)
{
  if (offset < 0) FailureMessage("%s(%d) : Assertion failed '%s'", file, line, "cls->_sourceOffset>=0");
}
} // namespace

// ---- locks -------------------------------------------------------------------------

void ParamClass::Lock()
{
  // The test sees the count before the increment, so the list is touched only on the step from 0
  // to 1.
  if (_lockCount++ == 0) RemoveFromUnloadList();
}

void ParamClass::Unlock()
{
  // A negative count would make the next Lock miss its step from 0, so a surplus call leaves the
  // count alone.
  if (_lockCount <= 0)
  {
    Fail("Class unlocked more often than locked");
    return;
  }
  if (--_lockCount != 0) return;
  if (_released)
  {
    // Its holder let it go while it was locked: this was the last user.
    delete this;
    // The object is gone here, so no member may be touched any more.
    return;
  }
  AddToUnloadList();
}

// Locks this class, its member classes down the tree and its base in the same way, loading bodies
// as it goes. UnlockDeep gives these locks back.
void ParamClass::LockDeep()
{
  Lock();
  for (int i = 0; i < _entries.Size(); i++)
  {
    // A placeholder answers null to AsClass, so without this its class would be left unlocked.
    LoadEntry(i);
    ParamClass *member = _entries[i]->AsClass();
    if (member) member->LockDeep();
  }
  if (_base) _base->LockDeep();
}

void ParamClass::UnlockDeep()
{
  // Runs in the reverse order of LockDeep. The class's own lock goes last because Unlock may
  // delete the object, and _base and _entries are needed until then.
  if (_base) _base->UnlockDeep();
  for (int i = 0; i < _entries.Size(); i++)
  {
    ParamClass *member = _entries[i]->AsClass();
    if (member) member->UnlockDeep();
  }
  Unlock();
}

bool ParamClass::CanBeUnloaded() const
{
  // Without an enclosing class there is no slot in which a placeholder could stand.
  return _parent && _source && _source->CanUnload();
}

void ParamClass::AddToUnloadList()
{
  if (!CanBeUnloaded() || IsInList()) return;
  ParamFile *file = _source->GetUnloadFile();
  if (!file)
  {
    Fail("We need a file for unloading");
    return;
  }
  file->AddToUnloadList(this);
}

void ParamClass::RemoveFromUnloadList()
{
  if (!IsInList()) return;
  // The list is reached through the current source, so a listed class must be taken off before
  // _source is changed or freed.
  ParamFile *file = _source ? _source->GetUnloadFile() : nullptr;
  if (!file)
  {
    Fail("We need a file for unloading");
    return;
  }
  file->RemoveFromUnloadList(this);
}

// ---- sources -----------------------------------------------------------------------

void ParamClass::SetOwner(IParamClassSource *source, bool deep)
{
  // Must precede the assignment: the old source still leads to the file whose list holds the
  // class.
  if (IsInList() && _source.GetRef() != source) RemoveFromUnloadList();
  _source = source;
  if (_lockCount == 0) AddToUnloadList();
  if (!deep) return;
  // Placeholders count as classes here and take the new source without being loaded.
  for (int i = 0; i < _entries.Size(); i++)
    if (_entries[i]->IsClass()) _entries[i]->SetOwner(source, deep);
}

void ParamClass::CopySourceFrom(const ParamEntry &src)
{
  if (!src.IsClass())
  {
    Fail("Cannot get a source from non-class");
    return;
  }
  // A placeholder passes the IsClass test but gives null from AsClass, which is dereferenced
  // below.
  if (src.AsPlaceholderConst())
  {
    Fail("Not a class?");
    return;
  }
  const ParamClass &cls = *const_cast<ParamEntry &>(src).AsClass();
  _source = cls._source;
  _sourceOffset = cls._sourceOffset;
  _storedSize = cls._storedSize;
}

void ParamClass::DisableStreaming(bool deep)
{
  if (_lockCount == 0 && _source && _source->CanUnload()) RemoveFromUnloadList();
  _source.Free();
  if (!deep) return;
  for (int i = 0; i < _entries.Size(); i++)
  {
    // Loading uses the source kept in the placeholder, so it still works after this class has
    // freed its own.
    LoadEntry(i);
    ParamClass *member = _entries[i]->AsClass();
    if (member) member->DisableStreaming(deep);
  }
}

// ---- loading and unloading ---------------------------------------------------------

void ParamClass::LoadEntry(int i) const
{
  // Values and loaded classes answer null here, so a repeated call for the same index does
  // nothing.
  ParamClassPlaceholder *placeholder = _entries[i]->AsPlaceholder();
  if (!placeholder) return;
  ParamClass *self = const_cast<ParamClass *>(this);
  ParamClass *cls = new ParamClass(placeholder->GetName());
  cls->_source = placeholder->GetPlaceholderSource();
  cls->_sourceOffset = placeholder->GetOffset();
  cls->_storedSize = placeholder->GetStoredSize();
  cls->SetParent(self);
  AssertOffset(cls->_sourceOffset, __FILE__, __LINE__);
  // The class takes the slot before its body is loaded, so a lookup made during the load finds the
  // class and does not start a second load.
  self->_entries[i] = cls;
  delete placeholder;
  // The source may be released while the body loads; hold it.
  Ref<IParamClassSource> source = cls->_source;
  if (source) source->LoadClassBody(*cls, cls->GetName());
}

void ParamClass::UnloadEntry(int i)
{
  ParamClass *cls = _entries[i]->GetClassInterface();
  if (!cls)
  {
    Fail("Cannot unload non-class");
    return;
  }
  // Locks that come from inside the class's own tree do not count as use. If three loaded members
  // each lock it as their parent, 3 equals 3 and it may go; one outside reference makes the count
  // 4 and it stays.
  if (cls->_lockCount != cls->CountRefsTo(cls))
  {
    LogMessage("Error: Cannot unload %s", cls->GetContext().Data());
    return;
  }
  cls->Unlink();
  // Done before the delete, or the file's list would keep a pointer to a dead object.
  cls->RemoveFromUnloadList();
  AssertOffset(cls->_sourceOffset, __FILE__, __LINE__);
  // Name, source, offset and size are copied out of the class, so this comes before the delete.
  // The slot keeps its index, and LoadEntry can bring the class back from there.
  _entries[i] = new ParamClassPlaceholder(*cls);
  delete cls;
}

void ParamClass::ReleaseUnusedClasses()
{
  // Unloading one member can free another, hence the repeated passes. If B derives from its
  // sibling A and A comes first, pass one finds A in use and unloads B; pass two can then unload
  // A. The loop ends when a pass unloads nothing or finds nothing in use.
  for (;;)
  {
    if (_entries.Size() == 0) return;
    bool unloaded = false;
    int inUse = 0;
    for (int i = 0; i < _entries.Size(); i++)
    {
      ParamClass *member = _entries[i]->AsClass();
      if (!member || !member->CanBeUnloaded()) continue;
      if (member->CountRefsTo(member) == member->_lockCount)
      {
        UnloadEntry(i);
        unloaded = true;
      }
      else inUse++;
    }
    if (!unloaded || inUse == 0) return;
  }
}

// Counts the base and parent references to cls held by this class and its loaded descendants.
// Placeholders hold none and are passed over without loading.
int ParamClass::CountRefsTo(const ParamClass *cls) const
{
  int count = 0;
  if (_base.GetClass() == cls) count++;
  if (_parent.GetClass() == cls) count++;
  for (int i = 0; i < _entries.Size(); i++)
  {
    const ParamClass *member = _entries[i]->AsClass();
    if (member) count += member->CountRefsTo(cls);
  }
  return count;
}

bool ParamClass::IsEntryReady(int i) const
{
  const ParamClassPlaceholder *placeholder = _entries[i]->AsPlaceholderConst();
  if (!placeholder) return true;
  IParamClassSource *source = placeholder->GetPlaceholderSource();
  // Asks without loading. A placeholder that has no source is never ready.
  return source && source->SourceQuery(placeholder->GetOffset(), placeholder->GetStoredSize());
}

bool ParamClass::AllBodiesReady(bool deep) const
{
  for (int i = 0; i < _entries.Size(); i++)
  {
    if (!IsEntryReady(i)) return false;
    const ParamClass *member = _entries[i]->AsClass();
    // Descends into loaded classes only; for a placeholder the test above covers just its own
    // stored body.
    if (deep && member && !member->AllBodiesReady(true)) return false;
  }
  return true;
}

// False means that data is not there yet and the call should be repeated later; true means there
// is nothing more to wait for, which includes a name that is not found.
bool ParamClass::RequestEntry(const char *name) const
{
  int p = IndexOf(name);
  if (p < 0)
  {
    Fail("Base class requested not found");
    return true;
  }
  if (!IsEntryReady(p)) return false;
  const ParamClassPlaceholder *placeholder = _entries[p]->AsPlaceholderConst();
  if (placeholder)
  {
    // The base is requested before the class itself. For an unloaded C based on an unloaded
    // sibling B, B is loaded first; if B is not ready, C stays a placeholder and the answer is
    // false.
    RString baseName;
    IParamClassSource *source = placeholder->GetPlaceholderSource();
    if (!source || !source->ReadBaseName(baseName, *placeholder)) return false;
    // A base named like the class itself would ask for itself again.
    if (!baseName.IsEmpty() && IndexOf(baseName) != p && !RequestEntry(baseName)) return false;
  }
  LoadEntry(p);
  return true;
}

bool ParamClass::RequestBaseClass(const char *name, bool deep) const
{
  // A class without a source has no stored bodies to wait for.
  if (!_source) return true;
  if (!RequestEntry(name)) return false;
  ParamEntryRef found = FindEntry(name, ParamEntryAllVisible::Instance());
  if (!found) return true;
  int depth = 0;
  // The deep flag decides whether the base chain is followed; the members of each class visited
  // are checked in depth either way. The limit of 1000 steps bounds the walk.
  for (const ParamClass *cls = found->AsClass(); cls && depth < 1000; cls = deep ? cls->GetBaseClass() : nullptr, depth++)
    if (!cls->AllBodiesReady(true)) return false;
  return true;
}

// ---- soft links --------------------------------------------------------------------

ParamClassId ParamClass::GetLinkId() const
{
  // Holds no pointer to the class itself, so the id outlives an unload. The enclosing class stays
  // locked for as long as the id exists.
  ParamClassId id;
  id._enclosing = _parent;
  id._name = _name;
  id._source = _source;
  return id;
}

RString ParamClass::GetDebugText() const
{
  char buf[256];
  StrFormat255(buf, "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)));
  return RString(buf);
}

// ---- placeholders ------------------------------------------------------------------

ParamClassPlaceholder::ParamClassPlaceholder(const ParamClass &cls)
  : ParamEntry(cls.GetName()), _source(cls.GetSource()), _offset(cls.GetSourceOffset()), _size(cls.GetStoredSize())
{
}

ParamClass *ParamClassPlaceholder::GetClassInterface()
{
  // Reached when a caller did not go through LoadEntry first. UnloadEntry relies on the null to
  // refuse a slot that is already unloaded.
  LogMessage("Getting class from %s", _name.Data());
  Fail("Cannot get interface of unloaded class");
  return nullptr;
}

int ParamClassPlaceholder::GetEntryCount() const
{
  Fail("Not implemented");
  return ParamEntry::GetEntryCount();
}

void ParamClassPlaceholder::UpdateCheckValue(ParamCheckAccumulator &) const
{
  Fail("Not implemented");
}

// ---- the source that never unloads -------------------------------------------------

void ParamClassOwnerIndirectNoUnload::LoadClassBody(ParamClass &, const char *)
{
  Fail("Not implemented");
}

bool ParamClassOwnerIndirectNoUnload::ReadBaseName(RString &, const ParamClassPlaceholder &)
{
  Fail("Not implemented");
  return true;
}

RString ParamClassOwnerIndirectNoUnload::GetOwnerName() const
{
  return _inner ? _inner->GetOwnerName() : RString();
}

RString ParamClassOwnerIndirectNoUnload::GetDebugName() const
{
  RString inner = _inner ? _inner->GetDebugName() : RString();
  // An inner name of cfg gives "(cfg - no unload)", which GetOwnerFullName puts after the owner
  // name and a colon.
  return RString::Format("(%s - no unload)", inner.Data());
}

RString ParamClassOwnerIndirectNoUnload::GetOwnerFullName() const
{
  return GetOwnerName() + ":" + GetDebugName();
}

void ParamClassOwnerIndirectNoUnload::SetOwnerName(const char *)
{
  Fail("SetOwnerName should never be used on indirect classes");
}
