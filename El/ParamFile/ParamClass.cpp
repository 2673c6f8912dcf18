/*
 * Keeps the members of a config class in one ordered array and answers lookups from it: first the
 * class itself, then its base chain and, when asked, the enclosing classes outward. A member class
 * may sit in the array as a placeholder, so the methods that hand members out call LoadEntry
 * first. Base and enclosing links count as locks on the class they point at; teardown therefore
 * cuts the enclosing links below a class before it reads the lock count. New members go in through
 * AddEntry and leave through Delete, which keep the array and the optional name index in step.
 */
#include "El/ParamFile/ParamClass.hpp"
#include "El/ParamFile/ParamEntryIndex.hpp"

#include "El/ParamFile/ParamArray.hpp"
#include "El/ParamFile/ParamFile.hpp"
#include "El/ParamFile/ParamValue.hpp"
#include "support/base/EarlyInit.hpp"

#include <cstring>

namespace
{
/// Member names compare with A-Z folded to lower case.
bool SameName(const char *a, const char *b)
{
  // Comparing the terminators too ends the loop at the shorter name: "ab" and "abc" differ at the
  // third character, where 0 meets 'c'.
  for (;; a++, b++)
  {
    char ca = *a >= 'A' && *a <= 'Z' ? char(*a + 32) : *a;
    char cb = *b >= 'A' && *b <= 'Z' ? char(*b + 32) : *b;
    if (ca != cb) return false;
    if (!ca) return true;
  }
}

// The text is passed apart from the condition, so a report can show words other than the tested
// expression; the destructor tests a plain false and reports "!IsInList()".
void AssertText(bool cond, const char *file, int line, const char *text)
{
  if (!cond) FailureMessage("%s(%d) : Assertion failed '%s'", file, line, text);
}
#define ASSERT_TEXT(cond, text) AssertText((cond), __FILE__, __LINE__, text)

/// Longest base chain SetBase accepts (also keeps a chain from ever closing a loop).
constexpr int MaxBaseDepth = 1000;
} // namespace

ParamClass::ParamClass(const char *name) : ParamEntry(name)
{
}

ParamClass::~ParamClass()
{
  delete _index;
  // Members no longer lock this class through their enclosing links.
  for (int i = 0; i < _entries.Size(); i++)
  {
    ParamClass *member = _entries[i]->AsClass();
    if (member) member->DetachEnclosing();
  }
  // The members have given back their locks by now, so a count above zero means another holder,
  // such as a base link or a ParamClassRef. It is reported and destruction goes on.
  if (_lockCount != 0)
  {
    LogMessage("Class %s destroyed with lock count %d", _name.Data(), _lockCount);
    Fail("Class destroyed, but still locked");
  }
  // The class must be out of the unload list before its memory goes. A link that is still in a
  // list after this is reported and cut, so that no list keeps a pointer to a dead object.
  RemoveFromUnloadList();
  if (IsInList())
  {
    ASSERT_TEXT(false, "!IsInList()");
    TLinkBidir<0>::Unlink();
  }
  _source.Free();
  _parent.Free();
  _base.Free();
  // Later members may derive from earlier ones: deleting from the end lets every base go
  // after the classes that use it.
  for (int i = _entries.Size() - 1; i >= 0; i--)
  {
    ParamEntry *member = _entries[i];
    _entries[i] = nullptr;
    Dispose(member);
  }
  _entries.Clear();
  // Whoever still holds the tracker finds a null target from here on instead of the address of a
  // destroyed class.
  if (_tracker)
  {
    _tracker->_target = nullptr;
    _tracker = nullptr;
  }
}

// Unlike Unlink, this leaves the base links in place, so a class kept alive by a lock still finds
// its inherited members.
void ParamClass::DetachEnclosing()
{
  _parent.Free();
  for (int i = 0; i < _entries.Size(); i++)
  {
    ParamClass *member = _entries[i]->AsClass();
    if (member) member->DetachEnclosing();
  }
}

void ParamClass::ReleaseOwned(ParamClass *cls)
{
  // Each loaded member class locks its parent through its enclosing link. Without this step a
  // class with two nested classes would show a count of at least 2 and could not be deleted here.
  cls->DetachEnclosing();
  if (cls->_lockCount == 0)
  {
    delete cls;
    return;
  }
  LogMessage("Class %s destroyed with lock count %d", cls->_name.Data(), cls->_lockCount);
  Fail("Class destroyed, but still locked");
  // Its values must not evaluate through a file that may go away before it does.
  cls->SetContextClass(nullptr);
  cls->_released = true;
}

// ---- kinds and plain answers -------------------------------------------------------

int ParamClass::GetContentsSize() const
{
  // Counts the reserved slots, not only the used ones: room for 8 members with 3 present counts 8
  // pointers, plus the size of the 3 members and their contents.
  int size = _entries.MaxSize() * int(sizeof(ParamEntry *));
  for (int i = 0; i < _entries.Size(); i++) size += _entries[i]->GetContentsSize() + _entries[i]->GetObjectSize();
  return size;
}

void ParamClass::SetAccessModeDeep(int level)
{
  _access = level;
  // GetEntry loads a placeholder before the level is set, so stored classes are brought in and
  // receive it too.
  for (int i = 0; i < GetEntryCount(); i++) GetEntry(i)->SetAccessModeDeep(level);
}

RString ParamClass::GetOwnerName() const
{
  if (_source) return _source->GetOwnerName();
  Fail("No owner");
  return RString();
}

RString ParamClass::GetOwnerFullName() const
{
  if (_source) return _source->GetOwnerFullName();
  Fail("No owner");
  return RString();
}

// A class is visible only when the test accepts it in its parent, and that parent in its own, up
// to the outermost class, which is put to IsRootVisible instead.
bool ParamClass::IsVisible(const IParamVisibleTest &test) const
{
  const ParamClass *parent = _parent.GetClass();
  if (!parent) return test.IsRootVisible(*this);
  if (!test.IsVisibleIn(*parent, *this)) return false;
  return parent->IsVisible(test);
}

void ParamClass::SetContextClass(ParamClass *context)
{
  for (int i = 0; i < _entries.Size(); i++) _entries[i]->SetContextClass(context);
}

// ---- lookups -----------------------------------------------------------------------

int ParamClass::IndexOf(const char *name) const
{
  // A null name is looked up as an empty one, so callers need no check of their own.
  if (!name) name = "";
  if (_index) return _index->Find(name);
  for (int i = 0; i < _entries.Size(); i++)
    if (SameName(_entries[i]->GetName(), name)) return i;
  return -1;
}

// For a class C with base B, nested in A, the order is C, B, the bases of B, then A with its
// bases, and so on outward. The first visible match wins, so an own member hides an inherited one.
ParamEntryRef ParamClass::Lookup(const char *name, bool searchEnclosing, bool searchBases,
                                 const IParamVisibleTest &test) const
{
  int p = IndexOf(name);
  if (p >= 0)
  {
    // A member the test rejects does not end the search: it is logged, and a base or enclosing
    // class may still supply the name.
    if (test.IsVisibleIn(*this, *_entries[p]))
    {
      // The slot is read again only after LoadEntry, since loading may put a different object in
      // the placeholder's place.
      LoadEntry(p);
      ParamEntry *entry = _entries[p];
      ParamClass *cls = entry->AsClass();
      if (cls) return ParamEntryRef(cls);
      return ParamEntryRef(const_cast<ParamClass *>(this), entry);
    }
    LogMessage("Entry %s in %s is not visible", _entries[p]->GetName().Data(), _name.Data());
  }
  if (searchBases && _base)
  {
    // The enclosing search is switched off for bases, so the classes around a base are not
    // searched; only those around the class that was asked are.
    ParamEntryRef found = _base->Lookup(name, false, true, test);
    if (found) return found;
  }
  if (searchEnclosing && _parent) return _parent->Lookup(name, searchEnclosing, searchBases, test);
  return ParamEntryRef();
}

ParamEntryRef ParamClass::FindEntryNoInheritance(const char *name, const IParamVisibleTest &test) const
{
  return Lookup(name, false, false, test);
}

ParamEntryRef ParamClass::FindEntry(const char *name, const IParamVisibleTest &test) const
{
  return Lookup(name, false, true, test);
}

// A miss is reported and gives the error entry, whereas FindEntry returns an empty reference
// silently and leaves the check to its caller.
ParamEntryRef ParamClass::GetEntryByName(const char *name) const
{
  ParamEntryRef found = FindEntry(name, ParamEntryAllVisible::Instance());
  if (found)
  {
    // A value found in a base is still answered by this class.
    if (found->AsClass()) return found;
    return ParamEntryRef(const_cast<ParamClass *>(this), found.GetPointer());
  }
  LevelErrorMessage(3, "No entry '%s'.", GetContext(name).Data());
  return ParamEntryError::ErrorRef();
}

// Returns the deepest class reached, not a failure: for "A/B/x" the result is B when x is a value
// or is missing, and A when A has no class B. A null path or a leading "/" gives this class.
ParamEntryRef ParamClass::FindEntryPath(const char *path) const
{
  ParamEntryRef result(const_cast<ParamClass *>(this));
  // A leading "/" would start a name that no member has.
  if (!path || *path == '/') return result;
  const char *rest = path;
  while (*rest)
  {
    const char *slash = strchr(rest, '/');
    if (!slash)
    {
      ParamEntryRef found = result.GetClass()->FindEntry(rest);
      // Only classes are stored in result, because the next step calls GetClass on it and searches
      // there.
      if (found && found->AsClass()) result = found;
      break;
    }
    RString part(rest, int(slash - rest));
    // An empty part is skipped, so "A//B" leads to the same class as "A/B".
    if (!part.IsEmpty())
    {
      ParamEntryRef found = result.GetClass()->FindEntry(part);
      if (!found || !found->AsClass()) break;
      result = found;
    }
    rest = slash + 1;
  }
  return result;
}

// Answers from the name and the test without calling LoadEntry, so asking does not bring in a
// stored class.
bool ParamClass::IsEntryVisible(const char *name, const IParamVisibleTest &test) const
{
  int p = IndexOf(name);
  if (p >= 0)
  {
    if (test.IsVisibleIn(*this, *_entries[p])) return true;
    LogMessage("Entry %s in %s is not visible", _entries[p]->GetName().Data(), _name.Data());
  }
  if (_base) return _base->IsEntryVisible(name, test);
  if (_parent) return _parent->IsEntryVisible(name, test);
  return false;
}

ParamEntryRef ParamClass::GetEntry(int i) const
{
  if (i < 0 || i >= _entries.Size())
  {
    LevelErrorMessage(3, "Config: '%s' has no entry %d.", GetContext().Data(), i);
    return ParamEntryError::ErrorRef();
  }
  LoadEntry(i);
  ParamEntry *entry = _entries[i];
  ParamClass *cls = entry->AsClass();
  if (cls) return ParamEntryRef(cls);
  return ParamEntryRef(const_cast<ParamClass *>(this), entry);
}

ParamEntryRef ParamClass::GetParent() const
{
  if (!_parent) return ParamEntryRef();
  return ParamEntryRef(_parent.GetClass());
}

ParamEntryRef ParamClass::GetBase() const
{
  if (!_base) return ParamEntryRef();
  return ParamEntryRef(_base.GetClass());
}

// ---- changes -----------------------------------------------------------------------

void ParamClass::AddEntry(ParamEntry *entry, bool guaranteedUnique)
{
  // With guaranteedUnique a clash is reported as an error of the caller, but the new entry still
  // replaces the old one below.
  int p = IndexOf(entry->GetName());
  if (guaranteedUnique && p >= 0)
  {
    Fail("Guaranteed unique Entry already exists");
    ErrorMessage("Config: '%s' already defined in '%s'.", entry->GetName().Data(), _name.Data());
  }
  if (p >= 0)
  {
    Fail("Entry already exists");
    UserErrorMessage("Config: '%s' already defined in '%s'.", entry->GetName().Data(), _name.Data());
    ParamEntry *old = _entries[p];
    // The new entry takes over the old position, so the order of the other members and their
    // positions in the index stay as they were.
    _entries[p] = entry;
    Dispose(old);
    return;
  }
  // Small classes are searched one by one. When the count reaches OwnIndexFrom the index is built
  // from the whole list, and later members are added to it singly.
  int position = _entries.Add(entry);
  if (_index) _index->Add(entry->GetName(), position);
  else if (_entries.Size() >= ParamEntryIndex::OwnIndexFrom) BuildIndex();
}

void ParamClass::ReportModifyError(const char *name) const
{
  // Access levels compare as numbers, higher being stricter; up to PAReadAndWrite a change is
  // allowed and there is nothing to report.
  if (_access <= PAReadAndWrite) return;
  if (_access == PAReadAndCreate) LogMessage("Trying to modify add-only entry %s", GetContext(name).Data());
  else LogMessage("Trying to modify read-only entry %s", GetContext(name).Data());
}

ParamClassRef ParamClass::AddClass(const char *name, bool guaranteedUnique, bool declaration)
{
  if (_access >= PAReadOnly)
  {
    ReportModifyError(name);
    return ParamClassRef();
  }
  // Only own members are checked, so a class inherited under this name is not reused: a new one is
  // created and hides it. Skipping the check saves a lookup here, but AddEntry still looks for a
  // clash.
  if (!guaranteedUnique)
  {
    ParamEntryRef found = FindEntryNoInheritance(name, ParamEntryAllVisible::Instance());
    if (found)
    {
      ParamEntry *entry = found.GetPointer();
      Assert(entry->IsClass());
      return ParamClassRef(entry->GetClassInterface());
    }
  }
  ParamClass *cls = declaration ? new ParamClassDecl(name) : new ParamClass(name);
  ParamClassRef result(cls);
  cls->SetParent(this);
  AddEntry(cls, true);
  return result;
}

ParamEntryRef ParamClass::AddArray(const char *name)
{
  if (_access >= PAReadOnly)
  {
    ReportModifyError(name);
    return ParamEntryRef();
  }
  ParamEntryRef found = FindEntryNoInheritance(name, ParamEntryAllVisible::Instance());
  if (found)
  {
    ParamEntry *entry = found.GetPointer();
    Assert(entry->IsArray());
    // The existing array is emptied and reused, so it keeps its position among the members.
    entry->Clear();
    return found;
  }
  ParamArray *array = new ParamArray(name);
  AddEntry(array, true);
  return ParamEntryRef(this, array);
}

void ParamClass::AddStringValue(const char *name, const char *value)
{
  if (_access >= PAReadOnly)
  {
    ReportModifyError(name);
    return;
  }
  ParamEntryRef found = FindEntryNoInheritance(name, ParamEntryAllVisible::Instance());
  if (found)
  {
    // At PAReadAndCreate a missing value may be added, but one that exists is left as it is and
    // the attempt is logged.
    if (_access <= PAReadAndWrite) found->SetString(value);
    else ReportModifyError(name);
    return;
  }
  AddEntry(new ParamTextValue(name, value), true);
}

void ParamClass::AddIntValue(const char *name, int value)
{
  ParamEntryRef found = FindEntryNoInheritance(name, ParamEntryAllVisible::Instance());
  if (found) found->SetInt(value);
  else AddEntry(new ParamIntValue(name, value), true);
}

void ParamClass::AddFloatValue(const char *name, float value)
{
  ParamEntryRef found = FindEntryNoInheritance(name, ParamEntryAllVisible::Instance());
  if (found) found->SetFloat(value);
  else AddEntry(new ParamFloatValue(name, value), true);
}

void ParamClass::Delete(const char *name)
{
  int p = IndexOf(name);
  if (p < 0) return;
  ParamClass *member = _entries[p]->AsClass();
  if (member)
  {
    // Unloading first turns the member back into a placeholder where its locks permit. The slot is
    // then read again, as it may hold another object.
    if (_source && _source->CanUnload())
    {
      UnloadEntry(p);
      member = _entries[p]->AsClass();
    }
    // Gives back the locks that the subtree holds through its base and enclosing links, so that
    // they do not count against the classes when the entry is disposed of.
    if (member) member->Unlink();
  }
  ParamEntry *old = _entries[p];
  _entries.Delete(p);
  // later members moved down: the index is built again
  if (_index) BuildIndex();
  // Disposal comes last, when neither the list nor the index can lead to the old entry any more.
  Dispose(old);
}

void ParamClass::Unlink()
{
  for (int i = 0; i < _entries.Size(); i++)
  {
    ParamClass *member = _entries[i]->AsClass();
    if (member) member->Unlink();
  }
  _base.Free();
  _parent.Free();
}

void ParamClass::SetBase(ParamClass *base)
{
  int depth = 0;
  // A null base skips the loop and clears the link. A chain of 1000 classes passes, the 1001st is
  // refused, and a refusal keeps the former base.
  for (const ParamClass *b = base; b; b = b->GetBaseClass())
  {
    if (b == this || ++depth > MaxBaseDepth)
    {
      ErrorMessage("Config: '%s' cannot derive from '%s': the base chain would loop or is too deep.",
                   GetContext().Data(), base->GetName().Data());
      return;
    }
  }
  _base = base;
}

void ParamClass::SetBaseByName(const char *name)
{
  if (!name || !*name)
  {
    _base = nullptr;
    return;
  }
  ParamClass *parent = _parent.GetClass();
  ParamEntryRef found;
  if (parent)
  {
    int i = parent->IndexOf(name);
    int self = parent->IndexOf(_name);
    // The position must be lower than that of the class itself; self is -1 while the class is not
    // yet a member, and then any position will do. A base at 2 serves a class at 5, but one at 7
    // does not.
    if (i >= 0 && (self < 0 || i < self))
    {
      // A base defined before the class in the same enclosing class.
      parent->LoadEntry(i);
      ParamEntry *entry = parent->_entries[i];
      found = entry->AsClass() ? ParamEntryRef(entry->AsClass()) : ParamEntryRef(parent, entry);
    }
    else
    {
      // With "class Items : Items" inside a class derived from A, i equals self, so the name is
      // sought in A first and the inherited Items becomes the base. Only then are the outer
      // classes tried.
      if (parent->_base) found = parent->_base->Lookup(name, true, true, ParamEntryAllVisible::Instance());
      if (!found && parent->_parent)
        found = parent->_parent->Lookup(name, true, true, ParamEntryAllVisible::Instance());
    }
  }
  if (!found)
  {
    ErrorMessage("Cannot find base %s for %s", name, GetContext().Data());
    _base = nullptr;
    return;
  }
  // A name that turns out to belong to a value leaves the class without a base.
  ParamClass *base = found->AsClass();
  if (base) SetBase(base);
  else _base = nullptr;
}

// A negative level counts as unset. The own base is asked first, then each enclosing class
// outward, its own level before that of its base; the nearest answer wins. If none has a level,
// the class stays at PADefault.
void ParamClass::InheritAccessMode()
{
  if (_access != PADefault) return;
  if (_base && _base->GetAccessMode() >= 0)
  {
    _access = _base->GetAccessMode();
    return;
  }
  for (const ParamClass *parent = _parent.GetClass(); parent; parent = parent->GetParentClass())
  {
    if (parent->_access >= 0)
    {
      _access = parent->_access;
      return;
    }
    if (parent->_base && parent->_base->GetAccessMode() >= 0)
    {
      _access = parent->_base->GetAccessMode();
      return;
    }
  }
}

void ParamClass::Compact()
{
  _entries.Realloc(_entries.Size());
}

void ParamClass::ReserveEntries(int count)
{
  // Only grows the room: a count at or below the present capacity changes nothing.
  if (_entries.MaxSize() < count) _entries.Realloc(count);
}

// ---- check values ------------------------------------------------------------------

void ParamClass::UpdateCheckValue(ParamCheckAccumulator &sum) const
{
  int level = GetAccessMode();
  for (int i = 0; i < _entries.Size(); i++)
  {
    // Loading first makes the sum cover stored classes as well, so it does not depend on what
    // happens to be in memory.
    LoadEntry(i);
    const ParamEntry *member = _entries[i];
    // Below PAReadOnlyVerified the own values are left out, but nested classes are still visited,
    // since one of them may carry a stricter level.
    if (level >= PAReadOnlyVerified || member->IsClass()) member->UpdateCheckValue(sum);
  }
  if (level >= PAReadOnlyVerified)
  {
    int n = _name.GetLength();
    if (n > 0) sum.AddBytes(_name.Data(), n);
    // The base goes in by name, so deriving from a differently named class feeds different data to
    // the sum even when the members are the same.
    if (_base)
    {
      int b = _base->GetName().GetLength();
      if (b > 0) sum.AddBytes(_base->GetName().Data(), b);
    }
  }
}

// One class above PAReadOnly anywhere in the nesting is enough, and the walk stops there. Value
// members are not asked, as they take their level from the class.
bool ParamClass::NeedsCheckValue() const
{
  if (GetAccessMode() > PAReadOnly) return true;
  for (int i = 0; i < _entries.Size(); i++)
  {
    LoadEntry(i);
    const ParamEntry *member = _entries[i];
    if (member->IsClass() && member->NeedsCheckValue()) return true;
  }
  return false;
}

// ---- declarations, deletions and the error entry -----------------------------------

void ParamClassDecl::ReportNotDefined() const
{
  LevelErrorMessage(3, "class '%s' is not defined", GetContext().Data());
}

// The count of 0 keeps loops over the members from running, while the report shows that a class
// without a body was used.
int ParamClassDecl::GetEntryCount() const
{
  ReportNotDefined();
  return 0;
}

ParamEntryRef ParamClassDecl::GetEntry(int) const
{
  ReportNotDefined();
  return ParamEntryError::ErrorRef();
}

// FindEntry is not overridden, so it searches a declared class without this report.
ParamEntryRef ParamClassDecl::GetEntryByName(const char *name) const
{
  // The null check matters because "%s" must not be given a null pointer.
  LevelErrorMessage(3, "class '%s' is not defined ('%s' accessed)", GetContext().Data(), name ? name : "");
  return ParamEntryError::ErrorRef();
}

ParamEntryError &ParamEntryError::Instance()
{
  // Never destroyed: references to it may live in objects that go away later at exit.
  static NeverDestroyed<ParamEntryError> error;
  return error.value;
}

// Lets a caller go on calling methods after a failed access and test IsError later. The object is
// shared, so anything added to it would appear in later error results too.
ParamEntryRef ParamEntryError::ErrorRef()
{
  return ParamEntryRef(&Instance());
}
