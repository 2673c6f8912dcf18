#pragma once
// Config entries: the tree of a config file is made of ParamEntry objects. One interface
// covers everything any kind of entry can do; each kind overrides what makes sense for
// it and every other operation reports that the entry is of the wrong kind (level 3,
// with the entry's context path) and returns a neutral result. Callers therefore never
// test the kind first: a missing member or a member of the wrong kind yields a message
// and 0, an empty text or the error entry.

#include "support/base/AppFrame.hpp"
#include "support/base/RString.hpp"
#include "support/text/StringBank.hpp"

#include <cstdint>

class ParamEntry;
class ParamClass;
class ParamFile;
class ParamClassPlaceholder;
class IParamClassSource;
class IParamArrayValue;
class QOStream;
class SerializeBinStream;

/// Access levels of classes and arrays.
enum ParamAccess
{
  PADefault = -1,        ///< not set: a complete class takes it from its base or enclosing class
  PAReadAndWrite = 0,
  PAReadAndCreate = 1,   ///< add-only: new members, existing texts unchanged, no appends
  PAReadOnly = 2,
  PAReadOnlyVerified = 3 ///< read-only and covered by the check value
};

/// Longest context path and longest piece of one (characters).
constexpr int ParamContextMaxLength = 511;

/// A class pointer that holds one lock on its class for as long as it points at it.
class ParamClassRef
{
  ParamClass *_class = nullptr;

public:
  ParamClassRef() = default;
  ParamClassRef(ParamClass *cls);
  ParamClassRef(const ParamClassRef &src);
  ~ParamClassRef();
  /// Locks the new class before the old one is unlocked, so assigning a reference to
  /// itself never drops the last lock.
  ParamClassRef &operator=(const ParamClassRef &src);
  ParamClassRef &operator=(ParamClass *cls);
  void Free();

  ParamClass *GetClass() const { return _class; }
  ParamClass *operator->() const { return _class; }
  ParamClass &operator*() const { return *_class; }
  bool IsNull() const { return _class == nullptr; }
  bool NotNull() const { return _class != nullptr; }
  explicit operator bool() const { return _class != nullptr; }
};

/// A lookup result: the entry found and, locked, the class that answered (the entry
/// itself when it is a class). A null reference has both parts null.
class ParamEntryRef
{
  ParamClassRef _class;
  ParamEntry *_entry = nullptr;

public:
  ParamEntryRef() = default;
  ParamEntryRef(ParamClass *cls, ParamEntry *entry) : _class(cls), _entry(entry) {}
  /// A class found: both parts point at it.
  explicit ParamEntryRef(ParamClass *cls);
  ParamEntryRef(const ParamEntryRef &src) = default;
  /// Locks the other class first, then lets its own go.
  ParamEntryRef &operator=(const ParamEntryRef &src);

  ParamEntry *GetPointer() const { return _entry; }
  ParamClass *GetClass() const { return _class.GetClass(); }
  ParamEntry *operator->() const { return _entry; }
  ParamEntry &operator*() const { return *_entry; }
  bool IsNull() const { return _entry == nullptr; }
  bool NotNull() const { return _entry != nullptr; }
  explicit operator bool() const { return _entry != nullptr; }
  /// True for the reference of a failed lookup.
  bool IsError() const;
};

/// Decides which members lookups may see.
class IParamVisibleTest
{
public:
  virtual ~IParamVisibleTest() {}
  /// Is this member visible in this class?
  virtual bool IsVisibleIn(const ParamClass &cls, const ParamEntry &entry) const = 0;
  /// Is a class without an enclosing class visible?
  virtual bool IsRootVisible(const ParamClass &cls) const = 0;
};

/// Everything is visible; the test of every lookup the library makes by itself.
class ParamEntryAllVisible : public IParamVisibleTest
{
public:
  constexpr ParamEntryAllVisible() = default;
  bool IsVisibleIn(const ParamClass &, const ParamEntry &) const override { return true; }
  bool IsRootVisible(const ParamClass &) const override { return true; }
  static const ParamEntryAllVisible &Instance();
};

/// Receives the bytes of protected contents.
class ParamCheckAccumulator
{
public:
  virtual ~ParamCheckAccumulator() {}
  virtual void AddBytes(const void *data, int count) = 0;
};

class ParamEntry
{
protected:
  RStringB _name;

  /// Reports at level 3 with this entry's context text (and the accessed name when the
  /// format takes a second text).
  void ReportWrongKind(const char *format) const;
  void ReportWrongKind(const char *format, const char *accessed) const;

public:
  /// A null or empty name gives the empty name.
  explicit ParamEntry(const char *name);
  ParamEntry(const ParamEntry &) = delete;
  ParamEntry &operator=(const ParamEntry &) = delete;
  virtual ~ParamEntry();

  const RStringB &GetName() const { return _name; }
  void SetName(const RStringB &name) { _name = name; }

  /// The path of this entry for messages: file/class/class/ without a member name,
  /// file/class.member with one. Values and arrays name only themselves ("name/").
  RString GetContext(const char *member = nullptr) const;

  virtual void CopySourceFrom(const ParamEntry &src);
  virtual void SetOwner(IParamClassSource *source, bool deep);
  virtual bool IsClass() const { return false; }
  virtual bool IsDefined() const { return true; }
  virtual bool IsDelete() const { return false; }
  virtual ParamClass *GetClassInterface() { return nullptr; }
  virtual ParamClass *AsClass() { return nullptr; }
  virtual ParamClassPlaceholder *AsPlaceholder() { return nullptr; }
  virtual const ParamClassPlaceholder *AsPlaceholderConst() const { return nullptr; }
  virtual void DisableStreaming(bool deep);
  virtual bool IsArray() const { return false; }
  virtual bool IsTextValue() const { return false; }
  virtual bool IsFloatValue() const { return false; }
  virtual bool IsIntValue() const { return false; }
  virtual bool IsExpression() const { return false; }
  virtual bool IsError() const { return false; }

  /// Bytes of the entry object itself (for memory estimates only).
  virtual int GetObjectSize() const = 0;
  /// Bytes the entry holds besides its object.
  virtual int GetContentsSize() const { return 0; }
  virtual void SetAccessMode(int level) {}
  virtual void SetAccessModeDeep(int level) {}
  virtual int GetAccessMode() const { return PADefault; }
  virtual IParamClassSource *GetSource() const;
  virtual RString GetOwnerName() const;
  virtual RString GetOwnerFullName() const;
  virtual bool IsVisible(const IParamVisibleTest &test) const;

  /// A new value entry of the same name and value (no context), or null.
  virtual ParamEntry *CloneValue() const;
  /// The value as text, "$STR" texts localised and expressions evaluated.
  virtual RString GetString() const;
  virtual RString GetRString() const;
  virtual float GetFloat() const;
  virtual int GetInt() const;
  virtual bool GetBool() const;
  virtual int GetIntValue() const { return GetInt(); }
  /// The text as stored.
  virtual RString GetStringRaw() const;
  virtual RString GetStringValue() const { return GetStringRaw(); }

  virtual void SetValue(int index, int value);
  virtual void SetValue(int index, float value);
  virtual void SetValue(int index, const char *value);
  virtual void SetInt(int value);
  virtual void SetFloat(float value);
  virtual void SetString(const char *value);
  /// Values keep the class (the file they evaluate through); classes pass it on.
  virtual void SetContextClass(ParamClass *context) = 0;

  virtual void AddIntValue(const char *name, int value);
  virtual void AddFloatValue(const char *name, float value);
  virtual void AddStringValue(const char *name, const char *value);
  virtual ParamClassRef AddClass(const char *name, bool guaranteedUnique = false, bool declaration = false);
  virtual ParamEntryRef AddArray(const char *name);
  virtual void Clear();
  virtual void Delete(const char *name);
  virtual void AppendString(const char *value);
  virtual void AppendInt(int value);
  virtual void AppendFloat(float value);
  virtual IParamArrayValue *AppendArray();
  virtual int GetEntryCount() const;
  virtual ParamEntryRef GetEntry(int i) const;
  virtual void OptimizeFind();
  virtual const IParamArrayValue &operator[](int index) const;
  virtual int Size() const;
  virtual void DeleteValue(int index);
  virtual ParamEntryRef FindEntryNoInheritance(const char *name,
                                               const IParamVisibleTest &test = ParamEntryAllVisible::Instance()) const;
  virtual ParamEntryRef FindEntry(const char *name,
                                  const IParamVisibleTest &test = ParamEntryAllVisible::Instance()) const;
  virtual bool IsEntryVisible(const char *name,
                              const IParamVisibleTest &test = ParamEntryAllVisible::Instance()) const;
  virtual ParamEntryRef FindEntryPath(const char *path) const;
  virtual ParamEntryRef GetEntryByName(const char *name) const;
  virtual bool RequestBaseClass(const char *name, bool deep) const;
  virtual ParamEntryRef GetParent() const;
  virtual ParamEntryRef GetBase() const;
  /// Writes the entry as config text at the given depth; every line ends with eol.
  virtual void SaveText(QOStream &f, int indent, const char *eol) const {}
  virtual void Compact() {}
  virtual void ReserveEntries(int count) {}
  virtual void ReserveItems(int count) {}
  virtual void UpdateCheckValue(ParamCheckAccumulator &sum) const = 0;
  virtual bool NeedsCheckValue() const { return false; }

  /// Writes or reads the entry in its binary form, in the stream's direction (the
  /// stream's context is the ParamBinContext of the transfer).
  void SerializeBinary(SerializeBinStream &f);

  /// Deletes an entry that a class or a file no longer holds. A class that others still
  /// lock (as a base or through a ParamClassRef) stays alive until the last lock goes.
  static void Dispose(ParamEntry *entry);
};

/// Writes depth tab characters.
void ParamWriteIndent(QOStream &f, int depth);
