#pragma once
// Streamed config classes: a class whose stored body lies in a source may stand in its
// enclosing class as a placeholder until it is used, and be unloaded again when nobody
// locks it. The only source of this system is ParamClassOwnerIndirectNoUnload, which
// never lets a class unload.

#include "El/ParamFile/ParamEntry.hpp"
#include "support/base/RefCount.hpp"

class IParamClassSource : public RefCount
{
public:
  /// True when the stored body at this offset and of this size can be read now.
  virtual bool SourceQuery(int offset, int size) = 0;
  /// Fills a freshly created class from its stored body.
  virtual void LoadClassBody(ParamClass &cls, const char *name) = 0;
  /// Reads the base-class name stored with an unloaded class; true when it was read.
  virtual bool ReadBaseName(RString &baseName, const ParamClassPlaceholder &placeholder) = 0;
  /// The file whose unload list takes the classes of this source, or null.
  virtual ParamFile *GetUnloadFile() const = 0;
  virtual RString GetOwnerName() const = 0;
  virtual RString GetOwnerFullName() const = 0;
  virtual RString GetDebugName() const = 0;
  virtual void SetOwnerName(const char *name) = 0;
  /// Whether classes from this source may be unloaded.
  virtual bool CanUnload() const = 0;
  /// Not called by the config model.
  virtual bool QueryReserved(int arg) const = 0;
  virtual void NotifyReserved(int arg) = 0;
};

/// The member that stands for an unloaded class.
class ParamClassPlaceholder : public ParamEntry
{
  Ref<IParamClassSource> _source;
  int _offset = -1;
  int _size = 0;

public:
  explicit ParamClassPlaceholder(const char *name) : ParamEntry(name) {}
  /// Copies the class's name, source, stored offset and size.
  explicit ParamClassPlaceholder(const ParamClass &cls);

  IParamClassSource *GetPlaceholderSource() const { return _source.GetRef(); }
  int GetOffset() const { return _offset; }
  int GetStoredSize() const { return _size; }
  void SetStored(int offset, int size)
  {
    _offset = offset;
    _size = size;
  }

  bool IsClass() const override { return true; }
  ParamClassPlaceholder *AsPlaceholder() override { return this; }
  const ParamClassPlaceholder *AsPlaceholderConst() const override { return this; }
  ParamClass *GetClassInterface() override;
  void SetOwner(IParamClassSource *source, bool deep) override { _source = source; }
  int GetEntryCount() const override;
  int GetObjectSize() const override { return int(sizeof(*this)); }
  void SetContextClass(ParamClass *) override {}
  void UpdateCheckValue(ParamCheckAccumulator &) const override;
};

/// Wraps a source so that its classes are never unloaded; loads nothing itself.
class ParamClassOwnerIndirectNoUnload : public IParamClassSource
{
  Ref<IParamClassSource> _inner;

public:
  explicit ParamClassOwnerIndirectNoUnload(IParamClassSource *inner) : _inner(inner) {}

  bool SourceQuery(int, int) override { return true; }
  void LoadClassBody(ParamClass &cls, const char *name) override;
  bool ReadBaseName(RString &baseName, const ParamClassPlaceholder &placeholder) override;
  ParamFile *GetUnloadFile() const override { return nullptr; }
  RString GetOwnerName() const override;
  RString GetOwnerFullName() const override;
  RString GetDebugName() const override;
  void SetOwnerName(const char *name) override;
  bool CanUnload() const override { return false; }
  bool QueryReserved(int) const override { return false; }
  void NotifyReserved(int) override {}
};

/// What a soft link to a class remembers: where the class sits and where it comes from.
struct ParamClassId
{
  ParamClassRef _enclosing;
  RStringB _name;
  Ref<IParamClassSource> _source;
};

/// The record a soft link keeps; its target is cleared when the class goes away.
struct ParamClassLinkTracker
{
  ParamClass *_target = nullptr;
};
