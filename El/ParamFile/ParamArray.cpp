/*
 * Builds, edits and reads config arrays as lists of counted items. The Append methods go through
 * CanAppend, which checks the access level, while SetValue checks only the index and fills gaps
 * with empty text items. Reading outside a list gives one shared empty item, so operator[] always
 * has something to refer to. CreateParamArrayValue makes the blank items that the binary reader
 * then fills.
 */
#include "El/ParamFile/ParamArray.hpp"

#include "El/QStream/QOStream.hpp"

#include <climits>

const IParamArrayValue &ParamArrayEmptyItem()
{
  // The Ref keeps the item alive between calls, so the returned reference stays valid. It is
  // handed out const because every outside read shares this one object.
  static const Ref<IParamArrayValue> empty(new ParamArrayTextItem(""));
  return *empty;
}

// ---- item lists --------------------------------------------------------------------

void ParamRawArray::SetItemsContext(ParamClass *context)
{
  // A nested array passes the context on to its own items, so items at any depth are reached.
  for (int i = 0; i < _value.Size(); i++) _value[i]->SetContextClass(context);
}

void ParamRawArray::UpdateItemsCheck(ParamCheckAccumulator &sum) const
{
  for (int i = 0; i < _value.Size(); i++) _value[i]->UpdateCheckValue(sum);
}

int ParamRawArray::ItemsSize() const
{
  // Capacity is charged, not the item count: room for 8 with 3 items costs 8 pointers plus 3
  // objects.
  int size = _value.MaxSize() * int(sizeof(IParamArrayValue *));
  for (int i = 0; i < _value.Size(); i++) size += _value[i]->GetObjectSize();
  return size;
}

const IParamArrayValue *ParamArrayValueArray::GetItem(int i) const
{
  const IParamArrayValue *item = ItemAt(i);
  return item ? item : &ParamArrayEmptyItem();
}

IParamArrayValue *ParamArrayValueArray::AppendArray()
{
  ParamArrayValueArray *array = new ParamArrayValueArray;
  // The list takes the first reference, so the raw pointer returned is borrowed and lasts only
  // while the list holds the item.
  AddItem(array);
  return array;
}

// ---- arrays ------------------------------------------------------------------------

int ParamArray::GetContentsSize() const
{
  return ItemsSize();
}

bool ParamArray::CanAppend() const
{
  // Levels compare by order, so everything up to PAReadAndWrite may append.
  if (_access <= PAReadAndWrite) return true;
  if (_access == PAReadAndCreate) ErrorMessage("Attempt to modify add-only item %s", _name.Data());
  else ErrorMessage("Attempt to modify read-only item %s", _name.Data());
  return false;
}

void ParamArray::AppendString(const char *value)
{
  if (CanAppend()) AddItem(new ParamArrayTextItem(value));
}

void ParamArray::AppendInt(int value)
{
  if (CanAppend()) AddItem(new ParamArrayIntItem(value));
}

void ParamArray::AppendFloat(float value)
{
  if (CanAppend()) AddItem(new ParamArrayFloatItem(value));
}

IParamArrayValue *ParamArray::AppendArray()
{
  // Callers must expect null when the access level refuses the append.
  if (!CanAppend()) return nullptr;
  ParamArrayValueArray *array = new ParamArrayValueArray;
  AddItem(array);
  return array;
}

namespace
{
/// An index SetValue may write: not negative, and not so far out that filling the gap
/// with empty items would exhaust memory.
bool CheckSetIndex(const RStringB &name, int index)
{
  if (index >= 0 && index < ParamArrayMaxItems) return true;
  ErrorMessage("Config: '%s' array index %d is out of range.", name.Data(), index);
  return false;
}
} // namespace

void ParamArray::SetValue(int index, float value)
{
  // With 2 items and index 5, empty items become 2, 3 and 4 and the value is appended as item 5.
  if (!CheckSetIndex(_name, index)) return;
  while (_value.Size() < index) AddItem(new ParamArrayTextItem(""));
  // An existing item is converted in place through its setter, not replaced.
  if (index < _value.Size()) _value[index]->SetFloat(value);
  else AddItem(new ParamArrayFloatItem(value));
}

void ParamArray::SetValue(int index, const char *value)
{
  if (!CheckSetIndex(_name, index)) return;
  while (_value.Size() < index) AddItem(new ParamArrayTextItem(""));
  if (index < _value.Size()) _value[index]->SetString(value);
  else AddItem(new ParamArrayTextItem(value));
}

const IParamArrayValue &ParamArray::operator[](int index) const
{
  const IParamArrayValue *item = ItemAt(index);
  if (item) return *item;
  // Index 4 reports that there are no 5 entries; the INT_MAX case keeps index + 1 from
  // overflowing.
  if (index < 0) LevelErrorMessage(3, "Config: '%s' array index %d is out of range.", _name.Data(), index);
  else
    LevelErrorMessage(3, "Config: '%s' array does not have %d entries.", _name.Data(),
                      index < INT_MAX ? index + 1 : INT_MAX);
  return ParamArrayEmptyItem();
}

void ParamArray::DeleteValue(int index)
{
  // A negative index is refused (and reported) by the container.
  if (index < _value.Size()) _value.Delete(index);
}

void ParamArray::ReserveItems(int count)
{
  // Only grows: a smaller count leaves the capacity as it is.
  if (_value.MaxSize() < count) _value.Realloc(count);
}

IParamArrayValue *CreateParamArrayValue(int type)
{
  // These numbers are stored in binary configs and must stay equal to ValueType in
  // ParamBinary.cpp.
  switch (type)
  {
  case 0: return new ParamArrayTextItem("");
  case 1: return new ParamArrayFloatItem(0.0f);
  case 2: return new ParamArrayIntItem(0);
  case 3: return new ParamArrayValueArray;
  case 4: return new ParamArrayExpressionItem("");
  }
  FailureMessage("%s(%d) : Unknown array value type %d", __FILE__, __LINE__, type);
  // The binary reader uses the result without a null test, so an item is returned here too.
  return new ParamArrayTextItem("");
}
