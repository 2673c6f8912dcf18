/*
 * Saves a tree of config classes as a binary record and loads it back, with the reader also taking
 * older layouts chosen by version number. ParamWriteBinary and ParamReadBinary attach a
 * ParamBinContext to a stream and call SerializeBinary, which hands the work to a BinaryTransfer.
 * A class record is its base name, a counted member list and an end position, followed by the
 * bodies of its member classes. Damage found while reading sets the stream's error, which the
 * loops test through Failed before going on. When the source can unload, class bodies are not read
 * but only noted by position and size.
 */
#include "El/ParamFile/ParamBinary.hpp"

#include "El/ParamFile/ConfigLexer.hpp"
#include "El/ParamFile/ParamArray.hpp"
#include "El/ParamFile/ParamFile.hpp"
#include "El/QStream/QIStream.hpp"
#include "El/QStream/QOStream.hpp"
#include "El/QStream/SerializeBinStream.hpp"

#include <cstring>
#include <type_traits>

namespace
{

// The values are stored as the byte in front of each member, so they cannot be renumbered.
enum EntryKind : unsigned char
{
  KindClass = 0,
  KindValue = 1,
  KindArray = 2,
  KindDeclaration = 3,
  KindDelete = 4
};

// Stored bytes as well. TypeArray occurs only for array items, since an array that is a direct
// member is marked by KindArray instead.
enum ValueType : unsigned char
{
  TypeText = 0,
  TypeFloat = 1,
  TypeInt = 2,
  TypeArray = 3,
  TypeExpression = 4
};

/// Thresholds of the older layouts.
constexpr int VersionCompactCounts = 4;
// A layout feature applies from its version on: at version 3 string indexes are compact while
// counts are still plain 32-bit integers.
constexpr int VersionCompactIndexes = 3;
// Also the version from which TransferString stops adding strings to the table while it reads.
constexpr int VersionEndPosition = 5;
// Below this the base name is a plain string even where other names are table indexes.
constexpr int VersionTableBaseName = 6;
// Below this a class body stands inside the member list and starts with the class's own name.
constexpr int VersionOutOfLineBodies = 7;
constexpr int VersionPlainStrings = 8;

ParamBinContext &DefaultContext()
{
  // One object serves every stream without a context, so what is stored in it carries over to
  // later transfers.
  static ParamBinContext context;
  return context;
}

ParamBinContext &Context(SerializeBinStream &f)
{
  // The cast is unchecked: a context set on a stream used here must be a ParamBinContext.
  auto *context = static_cast<ParamBinContext *>(f.GetContext());
  return context ? *context : DefaultContext();
}

/// A damaged record: reported, and the stream's error marks the transfer as failed.
void StructureError(SerializeBinStream &f)
{
  Fail("FileStructure error");
  // One code stands for every kind of damage; the loops here only ask whether the error is
  // nonzero.
  f.SetError(SerializeBinStream::EOFInString);
}

/// Bytes left to read.
int64_t Remaining(SerializeBinStream &f)
{
  QIStream *in = f.GetLoadStream();
  return in->GetDataSize() - in->TellG();
}

/// A count read from the data: every counted thing takes at least two bytes, so a count
/// beyond half of what is left (or a negative one) is damage.
bool CountFits(SerializeBinStream &f, int32_t count)
{
  // With 100 bytes left, 50 passes and 51 fails. The 64-bit product cannot overflow, and testing
  // before any reserve keeps a damaged count from asking for huge memory.
  if (count >= 0 && int64_t(count) * 2 <= Remaining(f)) return true;
  StructureError(f);
  return false;
}

void TransferFloat(SerializeBinStream &f, float &value)
{
  f.TransferBinary(&value, 4);
}

unsigned char TypeOfValue(const ParamEntry &entry)
{
  // Asked before text, so an entry that answers yes to both is stored as an expression.
  if (entry.IsExpression()) return TypeExpression;
  if (entry.IsTextValue()) return TypeText;
  if (entry.IsFloatValue()) return TypeFloat;
  if (entry.IsIntValue()) return TypeInt;
  return TypeText;
}

unsigned char TypeOfItem(const IParamArrayValue &item)
{
  if (item.IsArray()) return TypeArray;
  if (item.IsExpression()) return TypeExpression;
  if (item.IsTextValue()) return TypeText;
  if (item.IsFloatValue()) return TypeFloat;
  if (item.IsIntValue()) return TypeInt;
  return TypeText;
}

// Holds references to the stream and its context, so it must not outlive either. The Write methods
// serve saving and the Read methods loading, while TransferText and TransferScalar follow the
// stream's direction.
class BinaryTransfer
{
  SerializeBinStream &_f;
  ParamBinContext &_context;

public:
  explicit BinaryTransfer(SerializeBinStream &f) : _f(f), _context(Context(f)) {}

  void WriteClass(ParamClass &cls);
  void ReadClass(ParamClass &cls, int depth);
  void WriteItems(const ParamRawArray &items);
  void WriteNestedItems(const IParamArrayValue &nested);
  void WriteItem(const IParamArrayValue &item);
  void ReadItems(ParamRawArray &items, int depth);
  IParamArrayValue *ReadItem(int depth);
  void WriteValue(const ParamEntry &value);
  ParamEntry *ReadValue();
  void TransferText(RStringB &text) { _context.TransferString(_f, text); }
  /// The value of a value entry or item of this type, in the stream's direction (a
  /// const one is only written).
  template <class Value>
  void TransferScalar(Value &value, unsigned char type);
  bool Failed() const { return _f.GetError() != 0; }
};

// Works for both ParamEntry and IParamArrayValue because their getters and setters share names.
// The setters sit under if constexpr since a const value has none it could call, and a plain if
// would not compile.
template <class Value>
void BinaryTransfer::TransferScalar(Value &value, unsigned char type)
{
  const bool saving = _f.IsSaving();
  switch (type)
  {
  case TypeFloat:
  {
    float x = saving ? value.GetFloat() : 0.0f;
    TransferFloat(_f, x);
    if constexpr (!std::is_const_v<Value>)
      if (!saving) value.SetFloat(x);
    break;
  }
  case TypeInt:
  {
    int32_t x = saving ? value.GetInt() : 0;
    _f.Transfer(x);
    if constexpr (!std::is_const_v<Value>)
      if (!saving) value.SetInt(x);
    break;
  }
  // Text and expressions both travel as a string, taken from the raw form when saving.
  default:
  {
    RStringB text;
    if (saving) text = RStringB(value.GetStringRaw());
    TransferText(text);
    if constexpr (!std::is_const_v<Value>)
      if (!saving) value.SetString(text);
  }
  }
}

// ---- writing -----------------------------------------------------------------------

void BinaryTransfer::WriteValue(const ParamEntry &value)
{
  unsigned char type = TypeOfValue(value);
  _f.Transfer(type);
  RStringB name = value.GetName();
  TransferText(name);
  TransferScalar(value, type);
}

void BinaryTransfer::WriteItem(const IParamArrayValue &item)
{
  unsigned char type = TypeOfItem(item);
  _f.Transfer(type);
  if (type == TypeArray) WriteNestedItems(item);
  else TransferScalar(item, type);
}

void BinaryTransfer::WriteItems(const ParamRawArray &items)
{
  int32_t count = items.GetItemCountRaw();
  _context.TransferInt(_f, count, VersionCompactCounts);
  for (int i = 0; i < count; i++) WriteItem(*items.ItemAt(i));
}

// Gives the same layout as WriteItems but goes through the item interface; ReadItems reads both.
void BinaryTransfer::WriteNestedItems(const IParamArrayValue &nested)
{
  int32_t count = nested.GetItemCount();
  _context.TransferInt(_f, count, VersionCompactCounts);
  for (int i = 0; i < count; i++) WriteItem(*nested.GetItem(i));
}

// Works in two passes: the member list, where each defined class leaves a reserved slot, then the
// bodies in the same order. ReadClass checks that order, so the passes must not be mixed.
void BinaryTransfer::WriteClass(ParamClass &cls)
{
  if (_context._version < VersionOutOfLineBodies)
  {
    RStringB name = cls.GetName();
    TransferText(name);
  }
  RStringB base = cls.GetBaseClass() ? cls.GetBaseClass()->GetName() : RStringB();
  TransferText(base); // writing is plain text in every version
  int32_t count = cls.GetEntryCount();
  _context.TransferInt(_f, count, VersionCompactCounts);
  AutoArray<int32_t, InlineStorageAlloc<64>> bodies;
  bodies.Resize(count);
  for (int i = 0; i < count; i++)
  {
    // Marks a member without a body, which the second pass skips.
    bodies[i] = -1;
    ParamEntryRef member = cls.GetEntry(i);
    unsigned char kind;
    // Tested before the class case because a delete entry is itself a ParamClass object.
    if (member->IsDelete()) kind = KindDelete;
    else if (member->IsClass()) kind = member->IsDefined() ? KindClass : KindDeclaration;
    else if (member->IsArray()) kind = KindArray;
    else kind = KindValue;
    _f.Transfer(kind);
    // A value puts its type byte between kind and name; the other kinds have the name right after
    // the kind.
    if (kind == KindValue)
    {
      WriteValue(*member);
      continue;
    }
    RStringB name = member->GetName();
    TransferText(name);
    if (kind == KindClass) bodies[i] = _f.ReserveOffset();
    else if (kind == KindArray) WriteItems(static_cast<const ParamArray &>(*member));
  }
  // The slot comes directly after the list, where ReadClass expects the end position. It is filled
  // last, once all nested bodies are out.
  int32_t end = _f.ReserveOffset();
  for (int i = 0; i < count; i++)
  {
    if (bodies[i] < 0) continue;
    // an unloaded member is loaded by GetEntry
    ParamEntryRef member = cls.GetEntry(i);
    ParamClass *body = member->AsClass();
    // Fills the slot left in the list with the place where this body starts; the reader seeks
    // there.
    _f.WriteOffsetAt(bodies[i]);
    if (body) WriteClass(*body);
  }
  _f.WriteOffsetAt(end);
}

// ---- reading -----------------------------------------------------------------------

ParamEntry *BinaryTransfer::ReadValue()
{
  unsigned char type = 0;
  _f.Transfer(type);
  ParamEntry *entry = CreateParamValue(type);
  RStringB name;
  TransferText(name);
  entry->SetName(name);
  TransferScalar(*entry, TypeOfValue(*entry));
  return entry;
}

IParamArrayValue *BinaryTransfer::ReadItem(int depth)
{
  unsigned char type = 0;
  _f.Transfer(type);
  IParamArrayValue *item = CreateParamArrayValue(type);
  // The created item decides how to read on, not the byte: an unknown type such as 9 gave a text
  // item, so a string is read next.
  if (!item->IsArray()) TransferScalar(*item, TypeOfItem(*item));
  else if (depth >= ConfigMaxNesting) StructureError(_f);
  else ReadItems(static_cast<ParamArrayValueArray &>(*item), depth + 1);
  // Returned after an error too, so that ReadItems adds it to the list and the list owns it.
  return item;
}

void BinaryTransfer::ReadItems(ParamRawArray &items, int depth)
{
  int32_t count = 0;
  _context.TransferInt(_f, count, VersionCompactCounts);
  // A bad count leaves the list as it was; a later failure keeps the items read up to then.
  if (!CountFits(_f, count)) return;
  for (int i = 0; i < count && !Failed(); i++) items.AddItem(ReadItem(depth));
  items.CompactItems();
}

// Expects the stream at the start of a class record and on success leaves it behind the record.
// The depth grows with each enclosing class and is limited, so nested data cannot exhaust the
// stack. After a failure cls keeps the members added so far, and the caller has to look at the
// stream's error.
void BinaryTransfer::ReadClass(ParamClass &cls, int depth)
{
  const int version = _context._version;
  if (version < VersionOutOfLineBodies)
  {
    RStringB name;
    TransferText(name);
    // A file keeps the name it has; the stored one is read only to get past it.
    if (!cls.AsParamFile()) cls.SetName(name);
  }
  if (_context._source) cls.SetOwner(_context._source.GetRef(), false);
  RStringB base;
  if (version < VersionTableBaseName) _f.TransferString(base);
  else TransferText(base);
  cls.SetBaseByName(base);

  int32_t count = 0;
  _context.TransferInt(_f, count, VersionCompactCounts);
  if (!CountFits(_f, count)) return;
  cls.ReserveEntries(count);
  // the classes with a body, with their body positions
  struct Body
  {
    ParamClass *cls;
    int32_t position;
  };
  AutoArray<Body, InlineStorageAlloc<64>> bodies;
  for (int i = 0; i < count && !Failed(); i++)
  {
    // 255 is no valid kind, so a byte that was not read cannot pass for KindClass, which is 0.
    unsigned char kind = 255;
    _f.Transfer(kind);
    // At least a name follows every kind byte, so data ending here is cut short.
    if (_f.GetLoadStream()->Eof())
    {
      StructureError(_f);
      break;
    }
    ParamEntry *entry = nullptr;
    switch (kind)
    {
    case KindClass:
    {
      auto *member = new ParamClass;
      // Set before the member's own ReadClass runs, which sets its base by name.
      member->SetParent(&cls);
      entry = member;
      // In the inline layout the nested ReadClass reads the name itself. The size is known only
      // afterwards: a start of 120 and an end at 180 give 60.
      if (version < VersionOutOfLineBodies)
      {
        int32_t start = int32_t(_f.TellG());
        member->SetStored(start, 0);
        if (depth >= ConfigMaxNesting) StructureError(_f);
        else ReadClass(*member, depth + 1);
        member->SetStored(start, int32_t(_f.TellG()) - start);
      }
      else
      {
        RStringB name;
        TransferText(name);
        member->SetName(name);
        // If no position is read, -1 fails the order check below.
        int32_t position = -1;
        _f.Transfer(position);
        bodies.Add(Body{member, position});
      }
      break;
    }
    case KindValue:
      entry = ReadValue();
      // The value stays an ordinary member and also sets the access level of the class.
      if (strcmp(entry->GetName(), "access") == 0)
      {
        int access = entry->GetInt();
        if (access < 0) Fail("Assertion failed '_access>PADefault'");
        cls.SetAccessMode(access);
      }
      break;
    case KindArray:
    {
      RStringB name;
      TransferText(name);
      auto *array = new ParamArray(name);
      // Array nesting goes on from the class depth, so both count against the same limit.
      ReadItems(*array, depth + 1);
      entry = array;
      break;
    }
    case KindDeclaration:
    case KindDelete:
    {
      RStringB name;
      TransferText(name);
      ParamClass *member = kind == KindDelete ? new ParamClassDelete(name) : new ParamClassDecl(name);
      member->SetParent(&cls);
      entry = member;
      break;
    }
    default: Fail("Uknown entry type"); continue;
    }
    // The entry is not yet in cls and must be disposed of here. Its Body, if it has one, goes
    // first because it points to the entry; the earlier member of that name stays.
    if (cls.IndexOf(entry->GetName()) >= 0)
    {
      // a record written from a tree never holds a name twice
      if (entry->IsClass() && bodies.Size() > 0 && bodies.Last().cls == entry) bodies.Delete(bodies.Size() - 1);
      if (ParamClass *member = entry->AsClass()) member->Unlink();
      ParamEntry::Dispose(entry);
      StructureError(_f);
      break;
    }
    cls.AddEntry(entry, true);
  }

  // Records of earlier versions simply end with their member list.
  if (version >= VersionEndPosition && !Failed())
  {
    int32_t end = -1;
    _f.Transfer(end);
    // Bodies follow the member list, in member order, and end where the record ends:
    // so every body starts after the start of its own class's record and no chain of
    // positions can lead back into a record being read.
    int64_t after = _f.TellG();
    int64_t size = _f.GetLoadStream()->GetDataSize();
    // With the list ending at 200 and an end of 300, positions 200 and 260 pass. In the order 260,
    // 200 the second fails because it lies before the previous one.
    bool sound = end >= after && end <= size;
    int64_t previous = after;
    for (int i = 0; i < bodies.Size() && sound; i++)
    {
      if (bodies[i].position < previous || bodies[i].position > end) sound = false;
      previous = bodies[i].position;
    }
    if (!sound)
    {
      StructureError(_f);
      return;
    }
    for (int i = 0; i < bodies.Size() && !Failed(); i++)
    {
      ParamClass *member = bodies[i].cls;
      int32_t position = bodies[i].position;
      // A body reaches up to the next one, so its size is known without reading it: 260 - 200 = 60
      // for the first, 300 - 260 = 40 for the last.
      int32_t next = i + 1 < bodies.Size() ? bodies[i + 1].position : end;
      IParamClassSource *source = _context._source.GetRef();
      // Leaves the body unread, keeping just its source, position and size, unless the caller
      // asked for the whole tree.
      if (source && source->CanUnload() && !_context._loadWhole)
      {
        member->SetOwner(source, false);
        member->SetStored(position, next - position);
        int p = cls.IndexOf(member->GetName());
        // The member pointer is not used again after this; later rounds take only positions from
        // the list.
        if (p >= 0) cls.UnloadEntry(p);
        continue;
      }
      _f.SeekG(position);
      member->SetStored(position, 0);
      if (depth >= ConfigMaxNesting)
      {
        StructureError(_f);
        break;
      }
      ReadClass(*member, depth + 1);
      // Replaces the zero size with the length really read, which works because the nested call
      // ends behind its record.
      member->SetStored(position, int32_t(_f.TellG()) - position);
    }
    // Bodies may have been skipped, so the stream is moved explicitly. An enclosing class reads
    // its next inline member from here or measures this body's size by it.
    _f.SeekG(end);
  }
  // Comes after the members, so an access value among them has already been applied.
  cls.InheritAccessMode();
}

} // namespace

// ---- the context -------------------------------------------------------------------

void TransferCompactInt(SerializeBinStream &f, uint32_t &value)
{
  // Seven bits go into each byte, lowest first, and the top bit says that more follow. 300 becomes
  // 0xAC 0x02, read back as 44 + (2 << 7). The do loop makes zero take one byte.
  if (f.IsSaving())
  {
    uint32_t v = value;
    do
    {
      unsigned char byte = v & 0x7F;
      v >>= 7;
      if (v) byte |= 0x80;
      f.Transfer(byte);
    } while (v);
    return;
  }
  value = 0;
  QIStream *in = f.GetLoadStream();
  for (int shift = 0;; shift += 7)
  {
    int c = in->Get();
    if (c < 0 || f.GetError() != 0) return;
    // Shifting a 32-bit value by 32 or more is undefined, so the bits of surplus bytes are dropped
    // while the bytes are still consumed.
    if (shift < 32) value |= uint32_t(c & 0x7F) << shift;
    if (!(c & 0x80)) return;
  }
}

void ParamBinContext::TransferInt(SerializeBinStream &f, int32_t &value, int threshold)
{
  if (_version < threshold)
  {
    f.Transfer(value);
    return;
  }
  // Negative values survive the trip: -1 goes out as 0xFFFFFFFF in five bytes and comes back as
  // -1.
  uint32_t v = uint32_t(value);
  TransferCompactInt(f, v);
  value = int32_t(v);
}

void ParamBinContext::TransferString(SerializeBinStream &f, RStringB &text)
{
  if (f.IsSaving() || _version >= VersionPlainStrings)
  {
    f.TransferString(text);
    return;
  }
  int32_t index = 0;
  TransferInt(f, index, VersionCompactIndexes);
  int32_t size = _strings.Size();
  // With two strings in the table, 0 and 1 pick one of them. Before VersionEndPosition, 2 means
  // that a new string follows and joins the table; later versions need the table filled
  // beforehand. Other indexes are damage and leave text unchanged.
  if (index >= 0 && index < size)
  {
    text = _strings[index];
    return;
  }
  if (index == size && _version < VersionEndPosition)
  {
    f.TransferString(text);
    _strings.Add(text);
    return;
  }
  StructureError(f);
}

// ---- entries -----------------------------------------------------------------------

void ParamEntry::SerializeBinary(SerializeBinStream &f)
{
  BinaryTransfer transfer(f);
  if (AsPlaceholder())
  {
    Fail("Not implemented");
    return;
  }
  if (ParamClass *cls = AsClass())
  {
    if (f.IsSaving()) transfer.WriteClass(*cls);
    else transfer.ReadClass(*cls, 0);
    return;
  }
  // No kind byte is handled here, just the name and the items, so a caller that needs the kind
  // transfers it itself.
  if (IsArray())
  {
    auto &array = static_cast<ParamArray &>(*this);
    RStringB name = GetName();
    transfer.TransferText(name);
    if (f.IsSaving()) transfer.WriteItems(array);
    else
    {
      SetName(name);
      transfer.ReadItems(array, 1);
    }
    return;
  }
  // The two directions differ: writing puts out the type byte, but reading starts behind it,
  // because the caller needed that byte to create an entry of the right kind.
  if (f.IsSaving())
  {
    transfer.WriteValue(*this);
    return;
  }
  // reading a value whose type byte the caller has read: its name, then its value
  RStringB name;
  transfer.TransferText(name);
  SetName(name);
  transfer.TransferScalar(*this, TypeOfValue(*this));
}

void IParamArrayValue::SerializeBinary(SerializeBinStream &f)
{
  BinaryTransfer transfer(f);
  if (f.IsSaving())
  {
    transfer.WriteItem(*this);
    return;
  }
  // reading an item whose type byte the caller has read
  if (IsArray()) transfer.ReadItems(static_cast<ParamArrayValueArray &>(*this), 1);
  else transfer.TransferScalar(*this, TypeOfItem(*this));
}

int ParamWriteBinary(ParamClass &cls, QOStream &out, int version)
{
  ParamBinContext context;
  context._version = version;
  SerializeBinStream f(&out);
  f.SetContext(&context);
  // Taken first so that out may already hold data: going from 16 to 216 returns 200, the bytes of
  // this record alone.
  int32_t start = out.TellP();
  cls.SerializeBinary(f);
  return out.TellP() - start;
}

int ParamReadBinary(ParamClass &cls, QIStream &in, int version, IParamClassSource *source, bool loadWhole)
{
  ParamBinContext context;
  context._version = version;
  context._source = source;
  context._loadWhole = loadWhole;
  SerializeBinStream f(&in);
  f.SetContext(&context);
  cls.SerializeBinary(f);
  // Done once the members are in place, since array items are created here without a context
  // class.
  if (ParamFile *file = cls.AsParamFile()) file->SetContextClass(file);
  // Zero means success; after an error cls may hold part of the tree.
  return f.GetError();
}
