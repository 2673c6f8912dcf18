#include "materialhost/StringRes.hpp"

#include "materialhost/HostLimits.hpp"
#include "support/base/Fatal.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

int TableStringLoader::Load(int id, char *buffer, int size)
{
  if (size <= 0) return 0;
  for (int i = 0; i < _count; i++)
    if (_rows[i].id == id)
    {
      int length = int(std::min(strlen(_rows[i].text), size_t(size - 1)));
      memcpy(buffer, _rows[i].text, size_t(length));
      buffer[length] = 0;
      return length;
    }
  buffer[0] = 0;
  return 0;
}

CStringRes::~CStringRes()
{
  // Every cached text, in key order; the tree then frees its nodes.
  BTreeIterator<Entry, ById> walk(_cache);
  while (Entry *e = walk.Next()) free(e->text);
}

const char *CStringRes::Get(int id)
{
  Entry key;
  key.id = uint32_t(id);
  if (Entry *found = _cache.Find(key)) return found->text;

  std::vector<char> buffer;
  int length = 0;
  if (_loader)
  {
    // A text that fills the buffer may have been cut: load it again into twice the room.
    for (int size = HostLimits::StringResFirstBuffer;; size *= 2)
    {
      buffer.assign(size_t(size), 0);
      length = _loader->Load(id, buffer.data(), size);
      if (length < 0 || length >= size) length = 0; // a broken loader gives nothing
      if (length + 1 != size || size >= HostLimits::StringResMaxBuffer) break;
    }
  }
  key.text = static_cast<char *>(malloc(size_t(length) + 1));
  if (!key.text) FatalOutOfMemory(size_t(length) + 1);
  if (length) memcpy(key.text, buffer.data(), size_t(length));
  key.text[length] = 0;
  _cache.Add(key);
  return key.text;
}

CStringRes &TheStringRes()
{
  static CStringRes strings;
  return strings;
}
