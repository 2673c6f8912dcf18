#pragma once
// Config classes: an ordered list of named members (names compare without regard to
// case), an optional base class whose members are inherited, and the class this one is
// nested in. A class owns its members; base and enclosing links and ParamClassRef
// holders keep locks on the classes they point at, not ownership.
//
// A class that its holder lets go while others still lock it (a base of another class,
// or one held through a ParamClassRef) is reported and kept alive, cut off from the
// class that held it, until its last lock is given back.

#include "El/ParamFile/ParamClassSource.hpp"
#include "El/ParamFile/ParamEntry.hpp"
#include "Es/Containers/Array.hpp"
#include "Es/Containers/ListBidir.hpp"

class QIStream;
class ParamEntryIndex;

class ParamClass : public ParamEntry, public TLinkBidir<0>
{
  friend class ParamFile;
  friend class ParamClassRef;

protected:
  ParamClassLinkTracker *_tracker = nullptr;
  AutoArray<ParamEntry *> _entries;
  ParamClassRef _base;
  ParamClassRef _parent;
  int _access = PADefault;
  int _lockCount = 0;
  Ref<IParamClassSource> _source;
  int _sourceOffset = -1;
  int _storedSize = 0;
  bool _released = false; ///< its holder let it go while it was still locked
  ParamEntryIndex *_index = nullptr; ///< built by OptimizeFind, owned

  // ParamClass.cpp
  /// Clears the enclosing links of this class and every loaded class below it.
  void DetachEnclosing();
  // ParamEntryIndex.cpp
  /// Builds (or rebuilds) the index of the member names from the member list.
  void BuildIndex();

public:
  // ParamClass.cpp: lifetime, the entry interface, the members and their links.
  /// Deletes a class that its holder lets go, or, when something still locks it,
  /// reports that and keeps it alive, cut off from its enclosing class, until the last
  /// lock is given back.
  static void ReleaseOwned(ParamClass *cls);

  explicit ParamClass(const char *name = nullptr);
  ~ParamClass() override;

  // kinds
  bool IsClass() const override { return true; }
  ParamClass *GetClassInterface() override { return this; }
  ParamClass *AsClass() override { return this; }
  virtual ParamFile *AsParamFile() { return nullptr; }
  const ParamFile *AsParamFile() const { return const_cast<ParamClass *>(this)->AsParamFile(); }

  int GetObjectSize() const override { return int(sizeof(*this)); }
  int GetContentsSize() const override;
  void SetAccessMode(int level) override { _access = level; }
  void SetAccessModeDeep(int level) override;
  int GetAccessMode() const override { return _access; }
  IParamClassSource *GetSource() const override { return _source.GetRef(); }
  RString GetOwnerName() const override;
  RString GetOwnerFullName() const override;
  bool IsVisible(const IParamVisibleTest &test) const override;
  void SetContextClass(ParamClass *context) override;

  void AddIntValue(const char *name, int value) override;
  void AddFloatValue(const char *name, float value) override;
  void AddStringValue(const char *name, const char *value) override;
  ParamClassRef AddClass(const char *name, bool guaranteedUnique = false, bool declaration = false) override;
  ParamEntryRef AddArray(const char *name) override;
  void Delete(const char *name) override;
  int GetEntryCount() const override { return _entries.Size(); }
  ParamEntryRef GetEntry(int i) const override;
  ParamEntryRef FindEntryNoInheritance(const char *name,
                                       const IParamVisibleTest &test = ParamEntryAllVisible::Instance()) const override;
  ParamEntryRef FindEntry(const char *name,
                          const IParamVisibleTest &test = ParamEntryAllVisible::Instance()) const override;
  bool IsEntryVisible(const char *name,
                      const IParamVisibleTest &test = ParamEntryAllVisible::Instance()) const override;
  ParamEntryRef FindEntryPath(const char *path) const override;
  ParamEntryRef GetEntryByName(const char *name) const override;
  ParamEntryRef GetParent() const override;
  ParamEntryRef GetBase() const override;
  void Compact() override;
  void ReserveEntries(int count) override;
  void UpdateCheckValue(ParamCheckAccumulator &sum) const override;
  bool NeedsCheckValue() const override;

  // members
  /// Position of the member of this name (any case), -1 when there is none.
  int IndexOf(const char *name) const;
  /// The core lookup: this class, then (search bases) its base chain, then (search
  /// enclosing) the enclosing classes, each with its own base chain.
  ParamEntryRef Lookup(const char *name, bool searchEnclosing, bool searchBases, const IParamVisibleTest &test) const;
  /// Adds an entry, which the class owns from here on; a member of the same name is
  /// replaced (and reported).
  void AddEntry(ParamEntry *entry, bool guaranteedUnique = false);
  void ReportModifyError(const char *name) const;
  void SetBaseByName(const char *name);
  /// Fills an unset access level from the base or the enclosing classes.
  void InheritAccessMode();
  /// Drops the base and enclosing links of this class and every loaded class below it.
  void Unlink();

  ParamClass *GetBaseClass() const { return _base.GetClass(); }
  ParamClass *GetParentClass() const { return _parent.GetClass(); }
  /// Refuses (and reports) a base whose own chain leads back here.
  void SetBase(ParamClass *base);
  void SetParent(ParamClass *parent) { _parent = parent; }

  // ParamEntryIndex.cpp: the index of the member names.
  /// Builds (or rebuilds) the hash index of the member names.
  void OptimizeFind() override;

  // Config text: Parse in ConfigParser.cpp, SaveText in ParamText.cpp.
  /// Parses a class body from config text: statements up to the closing "}" (for the
  /// root file, up to the end of the input). An LSError code: 0, 2 or 3.
  int Parse(QIStream &in, ParamFile *root);
  void SaveText(QOStream &f, int indent, const char *eol) const override;

  // ParamClassStream.cpp: streaming, locks and soft links.
  bool RequestBaseClass(const char *name, bool deep) const override;
  void CopySourceFrom(const ParamEntry &src) override;
  void SetOwner(IParamClassSource *source, bool deep) override;
  void DisableStreaming(bool deep) override;
  void Lock();
  void Unlock();
  void LockDeep();
  void UnlockDeep();
  int GetLockCount() const { return _lockCount; }
  bool CanBeUnloaded() const;
  void AddToUnloadList();
  void RemoveFromUnloadList();
  int GetSourceOffset() const { return _sourceOffset; }
  int GetStoredSize() const { return _storedSize; }
  void SetStored(int offset, int size)
  {
    _sourceOffset = offset;
    _storedSize = size;
  }
  /// Makes member i a loaded class when it is a placeholder.
  void LoadEntry(int i) const;
  /// Turns the loaded member class i back into a placeholder, unless it is locked from
  /// outside its own subtree.
  void UnloadEntry(int i);
  void ReleaseUnusedClasses();
  /// Number of base and enclosing links to cls in this class and its loaded subtree.
  int CountRefsTo(const ParamClass *cls) const;
  bool IsEntryReady(int i) const;
  bool AllBodiesReady(bool deep) const;
  bool RequestEntry(const char *name) const;

  ParamClassId GetLinkId() const;
  /// Text naming the class for debugging: its address (a file names its file).
  virtual RString GetDebugText() const;
  ParamClassLinkTracker *GetTracker() const { return _tracker; }
  void SetTracker(ParamClassLinkTracker *tracker) { _tracker = tracker; }
};

/// A class declared without a body.
class ParamClassDecl : public ParamClass
{
protected:
  void ReportNotDefined() const;

public:
  explicit ParamClassDecl(const char *name) : ParamClass(name) {}
  bool IsDefined() const override { return false; }
  int GetEntryCount() const override;
  ParamEntryRef GetEntry(int i) const override;
  ParamEntryRef GetEntryByName(const char *name) const override;
  int GetObjectSize() const override { return int(sizeof(*this)); }
  void SaveText(QOStream &f, int indent, const char *eol) const override;
};

/// A delete entry ("delete name;"); recorded as a member like any other.
class ParamClassDelete : public ParamClassDecl
{
public:
  explicit ParamClassDelete(const char *name) : ParamClassDecl(name) {}
  bool IsDelete() const override { return true; }
  int GetObjectSize() const override { return int(sizeof(*this)); }
  void SaveText(QOStream &f, int indent, const char *eol) const override;
};

/// The entry every failed lookup returns: an empty class whose IsError is true.
class ParamEntryError : public ParamClass
{
public:
  ParamEntryError() : ParamClass(nullptr) {}
  bool IsError() const override { return true; }
  int GetObjectSize() const override { return int(sizeof(*this)); }
  static ParamEntryError &Instance();
  static ParamEntryRef ErrorRef();
};
