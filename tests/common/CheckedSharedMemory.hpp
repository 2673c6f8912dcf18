#pragma once
// Shared memory for tests of the package code: every mapping is a heap block of exactly
// its size, and a view is that block itself, so a copy past a view is caught by the
// address sanitizer. It counts what is open, so leaks and double closes show.

#include "materialhost/SharedMemory.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

class CheckedSharedMemory : public ISharedMemory
{
public:
  struct Block
  {
    char *bytes;
    uint32_t size;
    int views;
  };
  std::map<intptr_t, Block> mappings;
  int closed = 0;
  int failCreateAfter = -1; ///< creations left before Create fails (-1: never)
  bool failMap = false;

  ~CheckedSharedMemory() override
  {
    for (auto &m : mappings) free(m.second.bytes);
  }

  intptr_t Create(uint32_t size) override
  {
    if (failCreateAfter == 0) return 0;
    if (failCreateAfter > 0) failCreateAfter--;
    char *bytes = static_cast<char *>(calloc(size ? size : 1, 1));
    intptr_t id = _next++;
    mappings[id] = {bytes, size, 0};
    return id;
  }
  /// A mapping holding the given bytes, as a peer would hand it over.
  intptr_t Hand(const std::string &bytes)
  {
    intptr_t id = Create(uint32_t(bytes.size()));
    if (!bytes.empty()) memcpy(mappings[id].bytes, bytes.data(), bytes.size());
    return id;
  }
  void *Map(intptr_t mapping, bool, uint32_t &viewSize) override
  {
    auto it = mappings.find(mapping);
    if (failMap || it == mappings.end()) return nullptr;
    it->second.views++;
    viewSize = it->second.size;
    return it->second.bytes;
  }
  void Unmap(void *view) override
  {
    for (auto &m : mappings)
      if (m.second.bytes == view && m.second.views > 0)
      {
        m.second.views--;
        return;
      }
    ADD_FAILURE() << "unmapping a view that is not mapped";
  }
  void Close(intptr_t mapping) override
  {
    auto it = mappings.find(mapping);
    if (it == mappings.end())
    {
      ADD_FAILURE() << "closing a mapping that is not open";
      return;
    }
    if (it->second.views) ADD_FAILURE() << "closing a mapping that is still mapped";
    free(it->second.bytes);
    mappings.erase(it);
    closed++;
  }
  /// The bytes of the only mapping left open.
  std::string Only() const
  {
    if (mappings.size() != 1) return "(" + std::to_string(mappings.size()) + " mappings)";
    const Block &b = mappings.begin()->second;
    return std::string(b.bytes, b.size);
  }

private:
  intptr_t _next = 1;
};
