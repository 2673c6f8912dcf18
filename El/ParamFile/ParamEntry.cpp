/*
 * Implements the counted references that keep config classes alive, the context paths used in
 * messages, and the default answer to each operation an entry kind does not override. A
 * ParamClassRef turns its lifetime into one lock on the class, and a ParamEntryRef pairs such a
 * lock with a plain entry pointer. The defaults report the misuse and return something neutral, so
 * a caller can carry on after asking the wrong kind of entry. Entries given up by their holder go
 * through Dispose, which lets a class that is still locked live on.
 */
#include "El/ParamFile/ParamEntry.hpp"

#include "El/ParamFile/ParamArray.hpp"
#include "El/ParamFile/ParamClass.hpp"
#include "El/QStream/QOStream.hpp"

#include <cstring>

// ---- references --------------------------------------------------------------------

ParamClassRef::ParamClassRef(ParamClass *cls) : _class(cls)
{
  // Each copy of a reference takes its own lock, and its destructor gives back exactly that one.
  if (_class) _class->Lock();
}

ParamClassRef::ParamClassRef(const ParamClassRef &src) : _class(src._class)
{
  if (_class) _class->Lock();
}

ParamClassRef::~ParamClassRef()
{
  Free();
}

ParamClassRef &ParamClassRef::operator=(ParamClass *cls)
{
  if (cls) cls->Lock();
  ParamClass *old = _class;
  _class = cls;
  // Comes last because Unlock may delete the old class; by then this reference already points at
  // the new one.
  if (old) old->Unlock();
  return *this;
}

ParamClassRef &ParamClassRef::operator=(const ParamClassRef &src)
{
  return operator=(src._class);
}

void ParamClassRef::Free()
{
  if (_class)
  {
    ParamClass *old = _class;
    // Cleared before the unlock, which may delete the class, so the reference never holds a dead
    // pointer. A second Free finds null and does nothing.
    _class = nullptr;
    old->Unlock();
  }
}

// One lock covers both parts, since the entry is the class itself. The entry pointer has no lock
// of its own.
ParamEntryRef::ParamEntryRef(ParamClass *cls) : _class(cls), _entry(cls)
{
}

ParamEntryRef &ParamEntryRef::operator=(const ParamEntryRef &src)
{
  _class = src._class;
  _entry = src._entry;
  return *this;
}

bool ParamEntryRef::IsError() const
{
  // A null reference is not an error reference, so callers that may meet both must test for both.
  return _entry && _entry->IsError();
}

const ParamEntryAllVisible &ParamEntryAllVisible::Instance()
{
  // Built on the first call, so it can be used even while other static objects are being
  // constructed.
  static const ParamEntryAllVisible all;
  return all;
}

// ---- entry -------------------------------------------------------------------------

ParamEntry::ParamEntry(const char *name) : _name(name)
{
}

ParamEntry::~ParamEntry()
{
}

namespace
{
/// Appends at most max characters of text to buf (holding len), keeping it terminated.
void AppendCut(char *buf, int &len, const char *text, int max)
{
  int n = int(strlen(text));
  if (n > max) n = max;
  // Leaves room for the terminator; buf must have ParamContextMaxLength + 1 bytes. With len 509
  // and n 5, n becomes 2, len ends at 511 and the zero goes to buf[511].
  if (len + n > ParamContextMaxLength) n = ParamContextMaxLength - len;
  // When the buffer is full, the text stays as it was, still terminated.
  if (n <= 0) return;
  memcpy(buf + len, text, n);
  len += n;
  buf[len] = 0;
}
} // namespace

RString ParamEntry::GetContext(const char *member) const
{
  // Built back to front: every step puts "name" and a separator in front of the text.
  char text[ParamContextMaxLength + 1];
  // For member size of class Wheel in Car in file, the text grows from "size" to "Wheel.size",
  // "Car/Wheel.size" and "file/Car/Wheel.size". Without a member the first step gives "Wheel/".
  int len = 0;
  text[0] = 0;
  if (member) AppendCut(text, len, member, ParamContextMaxLength);
  bool first = true;
  const ParamEntry *entry = this;
  while (entry)
  {
    char piece[ParamContextMaxLength + 1];
    int pieceLen = 0;
    piece[0] = 0;
    // The outer name is written first, so when a path is too long its tail is cut and the
    // outermost names survive.
    AppendCut(piece, pieceLen, entry->GetName(), ParamContextMaxLength);
    AppendCut(piece, pieceLen, first && member ? "." : "/", 1);
    AppendCut(piece, pieceLen, text, ParamContextMaxLength);
    // The extra byte copies the terminator as well.
    memcpy(text, piece, pieceLen + 1);
    len = pieceLen;
    first = false;
    // Values, arrays and placeholders give null here, which ends the walk after their own name.
    // The cast is needed because AsClass is not const.
    const ParamClass *cls = entry->IsClass() ? const_cast<ParamEntry *>(entry)->AsClass() : nullptr;
    entry = cls ? cls->GetParentClass() : nullptr;
  }
  return RString(text);
}

void ParamEntry::ReportWrongKind(const char *format) const
{
  // The format must take exactly one text, the context path.
  LevelErrorMessage(3, format, GetContext().Data());
}

void ParamEntry::ReportWrongKind(const char *format, const char *accessed) const
{
  // The format must take two texts, the path first and then the accessed name. A null name is
  // replaced because printing a null as text is undefined.
  LevelErrorMessage(3, format, GetContext().Data(), accessed ? accessed : "");
}

// The kinds that do not override an operation answer with these.

static const char NotValue[] = "'%s' is not a value";
static const char NotArraySet[] = "SetValue: '%s' not an array";
static const char NotClassAccessed[] = "'%s' is not a class ('%s' accessed)";
static const char NotArray[] = "'%s' is not an array.";
static const char NotClass[] = "'%s' is not a class.";

void ParamEntry::CopySourceFrom(const ParamEntry &)
{
  // Uses Fail instead of the level 3 report, so the message does not say which entry was meant.
  Fail("Cannot set entry owner");
}

void ParamEntry::SetOwner(IParamClassSource *, bool)
{
  Fail("Cannot set entry owner");
}

void ParamEntry::DisableStreaming(bool)
{
  Fail("Cannot set entry streaming");
}

IParamClassSource *ParamEntry::GetSource() const
{
  Fail("Not supported");
  return nullptr;
}

RString ParamEntry::GetOwnerName() const
{
  Fail("Not supported");
  return RString();
}

RString ParamEntry::GetOwnerFullName() const
{
  Fail("Not supported");
  return RString();
}

bool ParamEntry::IsVisible(const IParamVisibleTest &) const
{
  Fail("ParamEntry does not know if it is visible");
  // Answers visible, so an entry of a kind without its own test is not hidden.
  return true;
}

ParamEntry *ParamEntry::CloneValue() const
{
  ReportWrongKind(NotValue);
  // The null must be tested by the caller; there is no neutral entry to stand in for a clone.
  return nullptr;
}

RString ParamEntry::GetString() const
{
  ReportWrongKind(NotValue);
  return RString();
}

RString ParamEntry::GetRString() const
{
  ReportWrongKind(NotValue);
  return RString();
}

float ParamEntry::GetFloat() const
{
  ReportWrongKind(NotValue);
  return 0;
}

int ParamEntry::GetInt() const
{
  ReportWrongKind(NotValue);
  return 0;
}

bool ParamEntry::GetBool() const
{
  ReportWrongKind(NotValue);
  return false;
}

RString ParamEntry::GetStringRaw() const
{
  ReportWrongKind(NotValue);
  return RString();
}

void ParamEntry::SetValue(int, int)
{
  ReportWrongKind(NotArraySet);
}

void ParamEntry::SetValue(int, float)
{
  ReportWrongKind(NotArraySet);
}

void ParamEntry::SetValue(int, const char *)
{
  ReportWrongKind(NotArraySet);
}

void ParamEntry::SetInt(int)
{
  ReportWrongKind(NotValue);
}

void ParamEntry::SetFloat(float)
{
  ReportWrongKind(NotValue);
}

void ParamEntry::SetString(const char *)
{
  ReportWrongKind(NotValue);
}

void ParamEntry::AddIntValue(const char *name, int)
{
  ReportWrongKind(NotClassAccessed, name);
}

void ParamEntry::AddFloatValue(const char *name, float)
{
  ReportWrongKind(NotClassAccessed, name);
}

void ParamEntry::AddStringValue(const char *name, const char *)
{
  ReportWrongKind(NotClassAccessed, name);
}

ParamClassRef ParamEntry::AddClass(const char *name, bool, bool)
{
  ReportWrongKind(NotClassAccessed, name);
  // The reference is empty, so it must be tested before a member is added through it.
  return ParamClassRef();
}

ParamEntryRef ParamEntry::AddArray(const char *name)
{
  ReportWrongKind(NotClassAccessed, name);
  return ParamEntryRef();
}

void ParamEntry::Clear()
{
  ReportWrongKind(NotArray);
}

void ParamEntry::Delete(const char *name)
{
  ReportWrongKind(NotClassAccessed, name);
}

void ParamEntry::AppendString(const char *)
{
  ReportWrongKind(NotArray);
}

void ParamEntry::AppendInt(int)
{
  ReportWrongKind(NotArray);
}

void ParamEntry::AppendFloat(float)
{
  ReportWrongKind(NotArray);
}

IParamArrayValue *ParamEntry::AppendArray()
{
  ReportWrongKind(NotArray);
  return nullptr;
}

int ParamEntry::GetEntryCount() const
{
  ReportWrongKind(NotClass);
  // With 0, a loop over the members of a non-class ends at once.
  return 0;
}

ParamEntryRef ParamEntry::GetEntry(int) const
{
  ReportWrongKind(NotClass);
  // An index lookup gives the error entry and not null, so the caller can go on calling through
  // the result.
  return ParamEntryError::ErrorRef();
}

void ParamEntry::OptimizeFind()
{
  ReportWrongKind(NotClass);
}

const IParamArrayValue &ParamEntry::operator[](int) const
{
  ReportWrongKind("[]: '%s' not an array");
  // A separate item from the one of ParamArray, made on first use and kept until exit.
  static const Ref<IParamArrayValue> empty(new ParamArrayTextItem(""));
  // The return type is a reference, so a real item must exist even after the report.
  return *empty;
}

int ParamEntry::Size() const
{
  ReportWrongKind("Size: '%s' not an array");
  return 0;
}

void ParamEntry::DeleteValue(int)
{
  ReportWrongKind("DeleteValue: '%s' not an array");
}

ParamEntryRef ParamEntry::FindEntryNoInheritance(const char *name, const IParamVisibleTest &) const
{
  ReportWrongKind(NotClassAccessed, name);
  // The searching lookups return null, the same answer as for a member that is not found.
  return ParamEntryRef();
}

ParamEntryRef ParamEntry::FindEntry(const char *name, const IParamVisibleTest &) const
{
  ReportWrongKind(NotClassAccessed, name);
  return ParamEntryRef();
}

bool ParamEntry::IsEntryVisible(const char *name, const IParamVisibleTest &) const
{
  ReportWrongKind(NotClassAccessed, name);
  return false;
}

ParamEntryRef ParamEntry::FindEntryPath(const char *) const
{
  ReportWrongKind(NotClassAccessed, "");
  return ParamEntryRef();
}

ParamEntryRef ParamEntry::GetEntryByName(const char *name) const
{
  ReportWrongKind(NotClassAccessed, name);
  // Unlike FindEntry this returns the error entry, so a value can be read from the result without
  // a null test.
  return ParamEntryError::ErrorRef();
}

bool ParamEntry::RequestBaseClass(const char *name, bool) const
{
  ReportWrongKind(NotClassAccessed, name);
  // True means nothing to wait for; false would keep a caller that repeats the request waiting for
  // a body that cannot come.
  return true;
}

ParamEntryRef ParamEntry::GetParent() const
{
  ReportWrongKind(NotClassAccessed, "");
  return ParamEntryRef();
}

ParamEntryRef ParamEntry::GetBase() const
{
  ReportWrongKind(NotClassAccessed, "");
  return ParamEntryRef();
}

void ParamEntry::Dispose(ParamEntry *entry)
{
  if (!entry) return;
  // A placeholder says it is a class but has none to give, so cls is null and it is deleted
  // directly like a value.
  ParamClass *cls = entry->IsClass() ? entry->AsClass() : nullptr;
  if (cls) ParamClass::ReleaseOwned(cls);
  else delete entry;
}

void ParamWriteIndent(QOStream &f, int depth)
{
  // A depth of zero or less writes nothing.
  for (int i = 0; i < depth; i++) f.Put('\t');
}
