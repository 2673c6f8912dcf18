#pragma once
// The class database behind config archives: a tree of named entries that a
// ParamArchive writes to and reads from. It is a replaceable service like the other hook
// tables: the library calls only through CurrentClassDbFunctions, whose default creates
// a database that stores nothing and finds nothing, so every save is discarded and every
// load finds no entry (with the no-entry code 0). A program that wants persistent state
// installs its own object.

#include "Es/Containers/Array.hpp"
#include "support/base/RString.hpp"
#include "support/base/RefCount.hpp"
#include "support/text/StringBank.hpp"

/// An item of an array in the database: an array of texts.
class ClassArrayItem
{
public:
  virtual ~ClassArrayItem() {}
  virtual int GetItemCount() const { return 0; }
  virtual RString GetItemText(int index) const { return RString(); }
};

/// One node of the database. Entries handed out by FindEntry, AddClass and CreateClass
/// belong to the caller.
class ClassEntry
{
public:
  ClassEntry() = default;
  ClassEntry(const ClassEntry &) = delete;
  ClassEntry &operator=(const ClassEntry &) = delete;
  virtual ~ClassEntry() {}

  /// Number of sub-entries (for loading).
  virtual int GetEntryCount() const { return 0; }
  /// The named array entry, owned by the caller, or null.
  virtual ClassArrayItem *FindArray(const char *name) { return nullptr; }
  /// The named sub-entry, or null.
  virtual ClassEntry *FindEntry(const char *name) { return nullptr; }
  virtual float GetFloat() const { return 0.0f; }
  virtual int GetInt() const { return 0; }
  virtual void GetString(RString &text) const { text = RString(); }
  virtual void GetStringB(RStringB &text) const { text = RStringB(); }
  virtual bool QueryFlag() const { return false; }
  /// A text that locates the item for error messages.
  virtual void GetContextName(RString &text, const char *itemName) const { text = RString(); }
  // hooks of the database's own use
  virtual void HookA(void *arg) {}
  virtual void HookB(void *arg) {}
  virtual void HookC(void *arg) {}
  virtual void HookD(void *arg) {}
  virtual int QueryCount() const { return 0; }
  virtual ClassArrayItem *CreateArrayItem(int index) { return new ClassArrayItem; }
  virtual ClassEntry *CreateClass(const char *name) { return new ClassEntry; }
  /// A new sub-entry for saving.
  virtual ClassEntry *AddClass(const char *name, bool guaranteedUnique) { return new ClassEntry; }
  virtual void WriteInt(const char *name, int value) {}
  virtual void WriteFloat(const char *name, float value) {}
  virtual void WriteString(const char *name, const RStringB &value) {}
  /// The sub-entry is complete (called before it is deleted when saving).
  virtual void Finish() {}
  /// Sub-entry index (below GetEntryCount), owned by the caller, or null: for items
  /// read by position.
  virtual ClassEntry *GetEntryAt(int index) { return nullptr; }
  /// Writes an array entry of texts.
  virtual void WriteArray(const char *name, const AutoArray<RStringB> &texts) {}
};

/// A database: the source of root entries.
class ClassDb : public RefCount
{
public:
  virtual ClassEntry *CreateRootEntry() { return new ClassEntry; }
  // queries and a hook of the database's own use
  virtual bool QueryA(void *a, void *b, void *c, void *d, void *e) { return true; }
  virtual bool QueryB(void *a, void *b, void *c, void *d, void *e) { return true; }
  virtual bool QueryC(void *a, void *b, void *c) { return true; }
  virtual bool QueryD(void *a, void *b, void *c) { return true; }
  virtual void Hook() {}
};

class ClassDbFunctions
{
public:
  constexpr ClassDbFunctions() = default;
  virtual ~ClassDbFunctions() {}
  /// A new database (reference count 0).
  virtual ClassDb *CreateClassDb() { return new ClassDb; }
  /// The error code of a missing entry.
  virtual int GetNoEntryError() const { return 0; }
  virtual int GetOtherError() const { return 0; }
};

/// The current database service; points at the default object from the start.
extern ClassDbFunctions *CurrentClassDbFunctions;
