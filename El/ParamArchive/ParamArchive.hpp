#pragma once
// Config archives: objects save and load their state as a tree of named classes and
// values. An object derived from SerializeClass writes or reads each field under a name,
// opens named sub-classes for its parts and skips fields newer than the archive's
// version. Saving writes into ClassEntry objects of the current class database; loading
// reads values in pass 1 only (other passes open and close sub-classes but read
// nothing). A missing entry is not reported by the archive: it returns the database's
// no-entry code and leaves the entry's context in the last error context.

#include "El/ParamArchive/ClassDb.hpp"

class ParamArchive;

/// An object that a ParamArchive saves and loads.
class SerializeClass
{
public:
  virtual ~SerializeClass() {}
  virtual bool QueryArchive(void *arg) { return false; }
  /// Writes or reads the fields; an error code (0 success).
  virtual int Serialize(ParamArchive &ar) = 0;
  virtual void NotifyArchive(void *arg) {}
};

class ParamArchive
{
  ClassEntry *_entry = nullptr;
  int _version = -1;
  int _pass = 0;
  void *_params = nullptr;
  bool _saving = false;
  bool _missing = false; ///< the last value loaded had no entry

  /// Copies version, saving flag, pass and parameters into a sub-archive.
  void PassSettings(ParamArchive &sub) const;
  /// Looks a value's entry up for loading; null (with the error context kept) when the
  /// entry is missing.
  ClassEntry *FindValue(const char *name);
  /// The steps every value takes: version, direction, pass, lookup.
  template <class Write, class Read>
  int TransferValue(const char *name, int minVersion, Write write, Read read);
  template <class T>
  int SerializeDefault(const char *name, T &value, int minVersion, T defValue);

public:
  ParamArchive() = default;
  ParamArchive(const ParamArchive &) = delete;
  ParamArchive &operator=(const ParamArchive &) = delete;
  virtual ~ParamArchive() { delete _entry; }

  /// Replaces (and deletes) the current entry; the archive owns the new one.
  void SetEntry(ClassEntry *entry);
  ClassEntry *GetEntry() const { return _entry; }
  int GetVersion() const { return _version; }
  void SetVersion(int version) { _version = version; }
  int GetPass() const { return _pass; }
  void SetPass(int pass) { _pass = pass; }
  void *GetParams() const { return _params; }
  void SetParams(void *params) { _params = params; }
  bool IsSaving() const { return _saving; }
  bool IsLoading() const { return !_saving; }
  void SetSaving(bool saving) { _saving = saving; }

  // Values: nothing happens when the archive's version is below minVersion.
  int Serialize(const char *name, bool &value, int minVersion);
  int Serialize(const char *name, int &value, int minVersion);
  int Serialize(const char *name, float &value, int minVersion);
  /// The text is interned before it is written.
  int Serialize(const char *name, RString &value, int minVersion);
  /// With a default: saving a value equal to it writes nothing; loading a missing value
  /// (or one newer than the archive) sets it.
  int Serialize(const char *name, bool &value, int minVersion, bool defValue);
  int Serialize(const char *name, int &value, int minVersion, int defValue);
  /// An array of texts: saving writes nothing for an empty array; loading (pass 1)
  /// gives the entry's texts, or an empty array when there is no such entry. Always 0.
  int SerializeArray(const char *name, AutoArray<RString> &texts, int minVersion);
  /// A sub-class of the name holding the object's fields; the object's error code.
  int Serialize(const char *name, SerializeClass &object, int minVersion);

  /// Opens a sub-class into sub (saving: a new entry, loading: the existing one); true
  /// when sub has an entry.
  bool OpenSubclass(const char *name, ParamArchive &sub, bool guaranteedUnique = false);
  /// Saving: finishes and deletes the sub-archive's entry. Loading: nothing.
  void CloseSubclass(ParamArchive &sub);
  /// Hands an entry obtained elsewhere (an array item) to sub.
  void OpenSubEntry(ClassEntry *entry, ParamArchive &sub);

  /// The number of entries of the current entry, for loading.
  int GetEntryCount() const;

  /// Keeps the context of a missing item as the last error context.
  void OnError(int error, const char *itemName);
  static void ClearErrorContext();
  /// The context of the last missing item (empty after ClearErrorContext).
  static RString GetErrorContext();
};

/// Reports "Error in statement: %s"; users pass the text of the call that failed.
void ReportStatementError(const char *statement);
