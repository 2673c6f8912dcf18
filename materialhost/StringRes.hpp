#pragma once
// The program's string table: texts by resource id, loaded once and cached for the life
// of the program.

#include "Es/Containers/BTree.hpp"

#include <cstdint>

/// A read-only container of resources by id.
template <class Value, class Id>
class IResourceContainer
{
public:
  virtual Value Get(Id id) = 0;
  virtual ~IResourceContainer() {}
};

/// Where the texts come from: LoadStringA on Windows, a table in tests and on POSIX.
class IStringLoader
{
public:
  virtual ~IStringLoader() {}
  /// Copies the text of a string into buffer (size characters, terminator included), cut
  /// to size - 1 characters; returns the characters copied, 0 when there is no string.
  virtual int Load(int id, char *buffer, int size) = 0;
};

/// Texts from a table (the string table of a build without resources, and tests).
class TableStringLoader : public IStringLoader
{
public:
  struct Row
  {
    int id;
    const char *text;
  };
  /// The rows stay the caller's and must outlive the loader.
  TableStringLoader(const Row *rows, int count) : _rows(rows), _count(count) {}
  int Load(int id, char *buffer, int size) override;

private:
  const Row *_rows;
  int _count;
};

/// The string table of a module (LoadStringA; null: the program). Windows only.
class ModuleStringLoader : public IStringLoader
{
public:
  explicit ModuleStringLoader(void *module = nullptr) : _module(module) {}
  int Load(int id, char *buffer, int size) override;

private:
  void *_module;
};

/// Texts by id through a loader. The loader is asked once per id: the text (the empty
/// text for an id without a string) is cached, and the same pointer comes back every
/// time. Texts live until the object is destroyed.
class CStringRes : public IResourceContainer<const char *, int>
{
public:
  CStringRes() = default;
  explicit CStringRes(IStringLoader *loader) : _loader(loader) {}
  ~CStringRes() override;
  CStringRes(const CStringRes &) = delete;
  CStringRes &operator=(const CStringRes &) = delete;

  /// The loader to read from (not owned); until one is set, every id gives "".
  void SetLoader(IStringLoader *loader) { _loader = loader; }
  /// The text of a string; never null.
  const char *Get(int id) override;

private:
  struct Entry
  {
    uint32_t id = 0;
    char *text = nullptr;
  };
  struct ById
  {
    int operator()(const Entry &a, const Entry &b) const { return a.id < b.id ? -1 : b.id < a.id ? 1 : 0; }
  };

  BTree<Entry, ById> _cache{BTreeDefaultDegree};
  IStringLoader *_loader = nullptr;
};

/// The program's string table.
CStringRes &TheStringRes();
