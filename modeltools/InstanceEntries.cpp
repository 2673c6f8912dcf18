// Quiet readers and writers of the entries of instance parameter files.
#include "modeltools/InstanceEntries.hpp"

#include "El/ParamFile/ParamArray.hpp"

#include <cstring>

namespace KorvaneLib
{

namespace
{

/// The member array of that name, or null.
const ParamEntry *MemberArray(const ParamClass &cls, const char *name, ParamEntryRef &holder)
{
  // The caller passes in the holder so that the reference lives on after this call; the raw
  // pointer returned is meant for use only while the holder is in scope.
  holder = cls.FindEntry(name);
  if (!holder || !holder->IsArray()) return nullptr;
  return holder.GetPointer();
}

/// Item i of a member array that holds a value; null outside it or for a nested array.
const IParamArrayValue *ArrayItem(const ParamClass &cls, const char *name, int i, ParamEntryRef &holder)
{
  const ParamEntry *array = MemberArray(cls, name, holder);
  // The index is tested before the array is touched, so an array of 12 items gives null for -1 and
  // for 12 alike.
  if (!array || i < 0 || i >= array->Size()) return nullptr;
  const IParamArrayValue &item = (*array)[i];
  return item.IsArray() ? nullptr : &item;
}

} // namespace

ParamClass *FindMemberClass(const ParamClass &cls, const char *name)
{
  ParamEntryRef entry = cls.FindEntry(name);
  if (!entry || !entry->IsClass()) return nullptr;
  // The entry stays alive with its class: the caller holds the enclosing one.
  return entry->AsClass();
}

RString MemberString(const ParamClass &cls, const char *name)
{
  ParamEntryRef entry = cls.FindEntry(name);
  // Classes and arrays are turned away first, so only a plain value is ever asked for its text.
  if (!entry || entry->IsClass() || entry->IsArray()) return RString();
  return entry->GetString();
}

float MemberFloat(const ParamClass &cls, const char *name)
{
  ParamEntryRef entry = cls.FindEntry(name);
  if (!entry || entry->IsClass() || entry->IsArray()) return 0.0f;
  return entry->GetFloat();
}

int MemberArraySize(const ParamClass &cls, const char *name)
{
  ParamEntryRef holder;
  const ParamEntry *array = MemberArray(cls, name, holder);
  return array ? array->Size() : 0;
}

RString MemberArrayString(const ParamClass &cls, const char *name, int i)
{
  // The holder must outlive item, which points into the array's own storage, so it is declared
  // here and not inside ArrayItem.
  ParamEntryRef holder;
  const IParamArrayValue *item = ArrayItem(cls, name, i, holder);
  return item ? item->GetString() : RString();
}

float MemberArrayFloat(const ParamClass &cls, const char *name, int i)
{
  ParamEntryRef holder;
  const IParamArrayValue *item = ArrayItem(cls, name, i, holder);
  return item ? item->GetFloat() : 0.0f;
}

// Item 3 * i + j goes to row i, column j: i = 1, j = 2 reads item 5, which is direction.y. Column
// 3 takes the position. Without an "orientation" array the 3 x 3 part is all zeros, not the
// identity, so such a transform collapses every point onto the position.
Matrix4P ReadInstanceTransform(const ParamClass &cls)
{
  Matrix4P m;
  for (int i = 0; i < 3; ++i)
  {
    for (int j = 0; j < 3; ++j) m.Set(i, j) = MemberArrayFloat(cls, "orientation", 3 * i + j);
    m.Set(i, 3) = MemberArrayFloat(cls, "position", i);
  }
  return m;
}

// The rows must stay the outer loop, because ReadInstanceTransform finds each number only by its
// place: the value of row 1, column 2 has to be the sixth one appended.
void WriteInstanceTransform(ParamClass &cls, const Matrix4P &transform)
{
  ParamEntryRef orientation = cls.AddArray("orientation");
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) orientation->AppendFloat(transform.Get(i, j));
  ParamEntryRef position = cls.AddArray("position");
  for (int i = 0; i < 3; ++i) position->AppendFloat(transform.Get(i, 3));
}

Pathname ModelPathUnderRoot(const char *model, const char *root)
{
  return Pathname(model, Pathname(root));
}

RString PathBelowRoot(const char *path, const char *root)
{
  const size_t skip = strlen(root);
  // Only the lengths are compared; the caller vouches that path begins with root. The root should
  // end with its separator, or the result starts with one: root "p:\" and path "p:\ca\house.q3m"
  // give "ca\house.q3m".
  return strlen(path) < skip ? RString() : RString(path + skip);
}

RString NumberedName(const char *prefix, int n)
{
  return RString::Format("%s%d", prefix, n);
}

} // namespace KorvaneLib
