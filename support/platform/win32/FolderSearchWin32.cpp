/*
 * Walks the entries matching a pattern through one Win32 find handle kept in a private state. The
 * constructor already fetches the first entry, so Next has to succeed before the accessors
 * describe anything; until then, and after the end, they give an empty name and zero.
 */
#include "support/platform/Files.hpp"

#include <windows.h>

namespace Platform
{

struct FolderSearch::State
{
  HANDLE find = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAA data;
  bool first = true;
  bool valid = false;
};

FolderSearch::FolderSearch(const char *pattern) : _state(new State)
{
  if (pattern && *pattern) _state->find = FindFirstFileA(pattern, &_state->data);
}

FolderSearch::~FolderSearch()
{
  if (_state->find != INVALID_HANDLE_VALUE) FindClose(_state->find);
  delete _state;
}

bool FolderSearch::Next()
{
  if (_state->find == INVALID_HANDLE_VALUE) return false;
  // The first entry came with FindFirstFileA, so advancing here would skip it.
  if (_state->first)
    _state->first = false;
  else if (!FindNextFileA(_state->find, &_state->data))
  {
    FindClose(_state->find);
    _state->find = INVALID_HANDLE_VALUE;
    _state->valid = false;
    return false;
  }
  _state->valid = true;
  return true;
}

const char *FolderSearch::Name() const { return _state->valid ? _state->data.cFileName : ""; }

uint32_t FolderSearch::Attributes() const { return _state->valid ? uint32_t(_state->data.dwFileAttributes) : 0; }

bool FolderSearch::IsLink() const
{
  // Other reparse points (files kept in the cloud, for example) are ordinary entries.
  if (!_state->valid || !(_state->data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  // For a reparse point, the find data carries its tag in dwReserved0.
  DWORD tag = _state->data.dwReserved0;
  return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT;
}

} // namespace Platform
