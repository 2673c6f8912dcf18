/*
 * Moves single values, text arrays and nested objects between memory and a tree of class entries,
 * with one call serving both directions. Scalar values go through one shared routine that checks
 * version, direction and pass before it touches the entry. Nested objects get a sub-archive that
 * takes over the parent's settings and owns its own entry, so opening and closing it brackets the
 * object's own calls. The last error context is one text shared by all archives, so each new
 * missing item replaces it.
 */
#include "El/ParamArchive/ParamArchive.hpp"

#include "support/base/AppFrame.hpp"
#include "support/base/EarlyInit.hpp"

namespace
{
// Constant initialisation makes the pointer below valid before any dynamic initialiser runs, so
// archives can be used that early.
constinit NeverDestroyed<ClassDbFunctions> TheDefaultClassDbFunctions;

RString &LastErrorContext()
{
  static RString context;
  return context;
}
} // namespace

constinit ClassDbFunctions *CurrentClassDbFunctions = &TheDefaultClassDbFunctions.value;

void ReportStatementError(const char *statement)
{
  ErrorMessage("Error in statement: %s", statement);
}

void ParamArchive::SetEntry(ClassEntry *entry)
{
  // Setting the entry already held must do nothing: deleting it first would leave _entry dangling.
  if (entry == _entry) return;
  delete _entry;
  _entry = entry;
}

// The entry and the _missing flag are not passed on; they belong to each archive alone.
void ParamArchive::PassSettings(ParamArchive &sub) const
{
  sub._version = _version;
  sub._saving = _saving;
  sub._pass = _pass;
  sub._params = _params;
}

ClassEntry *ParamArchive::FindValue(const char *name)
{
  ClassEntry *found = _entry ? _entry->FindEntry(name) : nullptr;
  if (!found)
  {
    // The flag is needed besides the returned code, since a no-entry code of 0 looks like success.
    _missing = true;
    OnError(CurrentClassDbFunctions->GetNoEntryError(), name);
  }
  return found;
}

template <class Write, class Read>
int ParamArchive::TransferValue(const char *name, int minVersion, Write write, Read read)
{
  // A field with minVersion 5 in a version 3 archive is skipped in both directions and value stays
  // untouched.
  if (_version < minVersion) return 0;
  if (_saving)
  {
    if (_entry) write(*_entry);
    return 0;
  }
  if (_pass != 1) return 0;
  ClassEntry *found = FindValue(name);
  if (!found) return CurrentClassDbFunctions->GetNoEntryError();
  read(*found);
  // The entry found is a separate object owned by the caller, so it is freed once read.
  delete found;
  return 0;
}

int ParamArchive::Serialize(const char *name, bool &value, int minVersion)
{
  return TransferValue(
    name, minVersion, [&](ClassEntry &e) { e.WriteInt(name, value ? 1 : 0); },
    [&](ClassEntry &e) { value = e.GetInt() != 0; });
}

int ParamArchive::Serialize(const char *name, int &value, int minVersion)
{
  return TransferValue(
    name, minVersion, [&](ClassEntry &e) { e.WriteInt(name, value); }, [&](ClassEntry &e) { value = e.GetInt(); });
}

int ParamArchive::Serialize(const char *name, float &value, int minVersion)
{
  return TransferValue(
    name, minVersion, [&](ClassEntry &e) { e.WriteFloat(name, value); }, [&](ClassEntry &e) { value = e.GetFloat(); });
}

int ParamArchive::Serialize(const char *name, RString &value, int minVersion)
{
  return TransferValue(
    name, minVersion, [&](ClassEntry &e) { e.WriteString(name, RStringB(value.Data())); },
    [&](ClassEntry &e) {
      RStringB text;
      e.GetStringB(text);
      value = RString(text.Data());
    });
}

template <class T>
int ParamArchive::SerializeDefault(const char *name, T &value, int minVersion, T defValue)
{
  if (_version < minVersion)
  {
    // This happens in any pass, unlike a default for a missing entry, which needs the lookup of
    // pass 1.
    if (!_saving) value = defValue;
    return 0;
  }
  // With default 5, saving 5 writes nothing; loading then finds no entry and sets 5 again, so both
  // sides must pass the same default.
  if (_saving && value == defValue) return 0;
  // Reset first, because an earlier value may have left the flag set; outside pass 1 no lookup
  // runs, so it stays false and value is kept.
  _missing = false;
  int result = Serialize(name, value, minVersion);
  // Only an entry that is really missing gives the default: with the default database
  // the no-entry code is 0, the same as success.
  if (_missing)
  {
    value = defValue;
    ClearErrorContext();
    return 0;
  }
  return result;
}

int ParamArchive::Serialize(const char *name, bool &value, int minVersion, bool defValue)
{
  return SerializeDefault(name, value, minVersion, defValue);
}

int ParamArchive::Serialize(const char *name, int &value, int minVersion, int defValue)
{
  return SerializeDefault(name, value, minVersion, defValue);
}

int ParamArchive::SerializeArray(const char *name, AutoArray<RString> &texts, int minVersion)
{
  if (_version < minVersion) return 0;
  if (_saving)
  {
    if (texts.Size() == 0 || !_entry) return 0;
    AutoArray<RStringB> interned;
    interned.Realloc(texts.Size());
    for (int i = 0; i < texts.Size(); i++) interned.Add(RStringB(texts[i].Data()));
    _entry->WriteArray(name, interned);
    return 0;
  }
  if (_pass != 1) return 0;
  ClassArrayItem *array = _entry ? _entry->FindArray(name) : nullptr;
  if (!array)
  {
    // Saving skips an empty array, so a missing entry reads back as empty and is not an error.
    texts.Clear();
    return 0;
  }
  texts.Resize(array->GetItemCount());
  for (int i = 0; i < texts.Size(); i++) texts[i] = array->GetItemText(i);
  delete array;
  return 0;
}

// There is no pass check here: the object is called in every pass, and its own values decide what
// to read.
int ParamArchive::Serialize(const char *name, SerializeClass &object, int minVersion)
{
  if (_version < minVersion) return 0;
  ParamArchive sub;
  if (!OpenSubclass(name, sub))
  {
    OnError(CurrentClassDbFunctions->GetNoEntryError(), name);
    return CurrentClassDbFunctions->GetNoEntryError();
  }
  int result = object.Serialize(sub);
  // Runs even when the object returned an error, so a sub-class opened for saving is still
  // finished.
  CloseSubclass(sub);
  return result;
}

bool ParamArchive::OpenSubclass(const char *name, ParamArchive &sub, bool guaranteedUnique)
{
  PassSettings(sub);
  ClassEntry *entry = nullptr;
  if (_entry) entry = _saving ? _entry->AddClass(name, guaranteedUnique) : _entry->FindEntry(name);
  sub.SetEntry(entry);
  return entry != nullptr;
}

void ParamArchive::CloseSubclass(ParamArchive &sub)
{
  // When loading, the entry stays with sub, whose destructor or next SetEntry deletes it.
  if (!_saving) return;
  if (sub._entry) sub._entry->Finish();
  sub.SetEntry(nullptr);
}

// Ownership passes to sub, so the caller must not delete the entry afterwards.
void ParamArchive::OpenSubEntry(ClassEntry *entry, ParamArchive &sub)
{
  PassSettings(sub);
  sub.SetEntry(entry);
}

int ParamArchive::GetEntryCount() const
{
  if (_saving)
  {
    Fail("No entry count available when saving");
    return 0;
  }
  return _entry ? _entry->GetEntryCount() : 0;
}

void ParamArchive::OnError(int error, const char *itemName)
{
  (void)error;
  RString context;
  // Without a current entry the context stays empty, and that empty text still replaces the
  // previous one.
  if (_entry) _entry->GetContextName(context, itemName ? itemName : "");
  LastErrorContext() = context;
}

void ParamArchive::ClearErrorContext()
{
  LastErrorContext() = RString();
}

RString ParamArchive::GetErrorContext()
{
  return LastErrorContext();
}
