/*
 * Answers file requests with the platform's own calls and supplies the page buffers that disk
 * reads fill. Callers go through a global pointer to the current server, which starts as the
 * default object here, so another server can take over opening, reading and the page size
 * together. The default server queues nothing: a range request is reported done at once, and the
 * bytes are fetched when a block is read. Page buffers join a locked list when made and leave it
 * when destroyed, which gives the count of live pages.
 */
#include "El/QStream/FileServer.hpp"

#include "support/base/EarlyInit.hpp"
#include "support/platform/Files.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

static_assert(sizeof(QFileHandle) == sizeof(Platform::FileHandle));

namespace
{
constinit NeverDestroyed<QIFileServerFunctions> TheDefaultFileServer;
}

// The initial value is a constant address, so the pointer is already set when start-up code runs.
QIFileServerFunctions *GFileServerFunctions = &TheDefaultFileServer.value;

QIFileServerFunctions &DefaultFileServerFunctions()
{
  return TheDefaultFileServer.value;
}

bool QIFileServerFunctions::RequestRange(RequestableObject *request, int32_t value, int32_t second,
                                         QFileHandle handle, int64_t position, int32_t size)
{
  // RequestDone runs inside this call, so the caller's object must be ready for it before asking.
  if (request) request->RequestDone(value, 0);
  return true;
}

QIStreamPiece QIFileServerFunctions::ReadBlock(QFileHandle handle, int64_t position, int32_t size)
{
  auto *page = new QIStreamBufferPage();
  QIStreamPiece piece(page, position, 0);
  // Both limits matter: the page bounds what fits, and `size` keeps the read within what was asked
  // for. A failed read leaves the length at 0, with the page still held by the piece.
  int32_t n = std::min(size, page->GetSize());
  if (n > 0)
  {
    int32_t done = Platform::ReadFileAt(GetSystemHandle(handle), position, page->Data(), n);
    if (done > 0) piece.length = done;
  }
  return piece;
}

QFileHandle QIFileServerFunctions::OpenReadHandle(const char *name)
{
  return Platform::OpenFileRead(name);
}

QFileHandle QIFileServerFunctions::OpenRegularReadHandle(const char *name)
{
  return Platform::OpenRegularFileRead(name);
}

QFileHandle QIFileServerFunctions::OpenWriteHandle(const char *name)
{
  return Platform::OpenFileReplace(name);
}

QFileHandle QIFileServerFunctions::OpenAppendHandle(const char *name)
{
  return Platform::OpenFileAppend(name);
}

RString QIFileServerFunctions::GetHandleName(QFileHandle handle)
{
  return RString::Format("Handle %x", unsigned(handle));
}

bool QIFileServerFunctions::CloseFileHandle(const char *name, QFileHandle handle)
{
  return Platform::CloseFile(GetSystemHandle(handle));
}

void QIFileServerFunctions::DiscardWriteHandle(const char *name, QFileHandle handle)
{
  Platform::DiscardFile(GetSystemHandle(handle));
}

uint64_t QIFileServerFunctions::GetFileTime(QFileHandle handle)
{
  uint64_t seconds = 0;
  if (!Platform::FileWriteTime(GetSystemHandle(handle), seconds)) return 0;
  return seconds;
}

uint32_t QIFileServerFunctions::GetFileSize(QFileHandle handle)
{
  int64_t size = Platform::FileSize(GetSystemHandle(handle));
  // A negative size must not reach the cast: -1 would become 4294967295.
  return size < 0 ? 0 : uint32_t(size);
}

bool CanOpenFile(const char *name)
{
  QFileHandle handle = GFileServerFunctions->OpenReadHandle(name);
  if (!GFileServerFunctions->IsHandleValid(handle)) return false;
  GFileServerFunctions->CloseFileHandle(name, handle);
  return true;
}

RString ReplaceChars(const char *text, char from, char to)
{
  RString copy(text);
  if (copy.IsEmpty() || !strchr(copy, from)) return copy;
  int n = copy.GetLength();
  RString result;
  char *out = result.CreateBuffer(n);
  memcpy(out, copy.Data(), size_t(n));
  for (int i = 0; i < n; i++)
    if (out[i] == from) out[i] = to;
  return result;
}

// The list of live pages. Pages may be made on more than one thread (each thread with its
// own streams), so the links are changed under a lock.
struct PageList
{
  std::mutex lock;
  QIStreamBufferPage *first = nullptr;
  int count = 0;

  void Link(QIStreamBufferPage *page)
  {
    std::lock_guard<std::mutex> guard(lock);
    page->_next = first;
    if (first) first->_prev = page;
    first = page;
    count++;
  }
  void Unlink(QIStreamBufferPage *page)
  {
    std::lock_guard<std::mutex> guard(lock);
    // The head of the list has a null _prev too, so the second test is what tells it from a page
    // already taken out.
    if (!page->_prev && first != page) return; // already unlinked at exit
    if (page->_prev) page->_prev->_next = page->_next;
    else first = page->_next;
    if (page->_next) page->_next->_prev = page->_prev;
    // The cleared links are what the test at the top recognises on a second call for the same
    // page.
    page->_prev = page->_next = nullptr;
    count--;
  }
  ~PageList()
  {
    // Pages still alive at exit (held by leaked streams) are unlinked before the head goes.
    while (first) Unlink(first);
  }
};

namespace
{
LIB_EARLY_INIT PageList GPageList;
}

QIStreamBufferPage::QIStreamBufferPage()
{
  int32_t size = GFileServerFunctions->GetPageSize();
  if (size > 0)
  {
    _data = static_cast<char *>(malloc(size_t(size)));
    // The size is set only after a successful malloc, so it never promises bytes that _data does
    // not have.
    if (_data) _size = size;
  }
  GPageList.Link(this);
}

QIStreamBufferPage::~QIStreamBufferPage()
{
  GPageList.Unlink(this);
  free(_data);
  _data = nullptr;
  _size = 0;
}

int QIStreamBufferPage::LiveCount()
{
  std::lock_guard<std::mutex> guard(GPageList.lock);
  return GPageList.count;
}

