// Streams over file and pipe handles, and the console streams over the standard handles.

#include "scripthost/streams/ArchiveStream.hpp"

#include "scripthost/streams/StreamLimits.hpp"
#include "support/platform/Handles.hpp"

#include <algorithm>

ArchiveStreamWindowsFile::ArchiveStreamWindowsFile(Platform::FileHandle handle, bool ownsHandle)
  : _handle(handle), _ownsHandle(ownsHandle)
{
  if (!Platform::IsValidFileHandle(handle)) _error = StreamIOFailed;
}

ArchiveStreamWindowsFile::~ArchiveStreamWindowsFile()
{
  if (_ownsHandle && Platform::IsValidFileHandle(_handle)) Platform::CloseFile(_handle);
}

int64_t ArchiveStreamWindowsFile::Tell()
{
  if (_error) return -1;
  return Platform::MoveFilePointer(_handle, 0, 1);
}

void ArchiveStreamWindowsFile::Seek(int64_t offset, int origin)
{
  if (_error || origin < 0 || origin > 2) return;
  if (Platform::MoveFilePointer(_handle, offset, origin) < 0) _error = StreamIOFailed;
}

int ArchiveStreamWindowsFileIn::DataExchange(void *buffer, int count)
{
  if (_error) return _error;
  if (count < 0) count = 0;
  int32_t got = Platform::ReadAtPointer(_handle, buffer, count);
  if (got < 0)
  {
    _error = StreamIOFailed;
    got = 0;
  }
  if (got == 0)
  {
    _error = StreamEndOfData;
    return _error;
  }
  if (got != count)
  {
    _lastCount = got;
    SetError(StreamShortTransfer);
  }
  return _error;
}

int ArchiveStreamWindowsFileOut::DataExchange(void *buffer, int count)
{
  if (_error) return _error;
  if (count < 0) count = 0;
  if (Platform::WriteAtPointer(_handle, buffer, count) != count) _error = StreamIOFailed;
  return _error;
}

void ArchiveStreamWindowsFileOut::Flush()
{
  if (!Platform::FlushFile(_handle)) _error = int(Platform::LastFileError());
}

// --- console ---------------------------------------------------------------------------------

namespace
{
int TheConsoleUsers = 0;
}

void ConsoleAttach()
{
  if (TheConsoleUsers != 0)
  {
    TheConsoleUsers++;
    return;
  }
  if (Platform::StandardHandle(Platform::StandardInput) || Platform::StandardHandle(Platform::StandardOutput) ||
      Platform::StandardHandle(Platform::StandardError))
  {
    // A console (or redirection) the program was started with: it is never let go.
    TheConsoleUsers += 2;
    return;
  }
  Platform::AllocateConsole();
  Platform::SwallowConsoleControlEvents(true);
  TheConsoleUsers++;
}

void ConsoleRelease()
{
  if (--TheConsoleUsers >= 1) return;
  Platform::SwallowConsoleControlEvents(false);
  Platform::ReleaseConsole();
  TheConsoleUsers = 0;
  Platform::SetStandardHandle(Platform::StandardInput, 0);
  Platform::SetStandardHandle(Platform::StandardOutput, 0);
  Platform::SetStandardHandle(Platform::StandardError, 0);
}

int ConsoleUsers()
{
  return TheConsoleUsers;
}

ArchiveStreamConsole::ArchiveStreamConsole()
{
  ConsoleAttach();
}

ArchiveStreamConsole::~ArchiveStreamConsole()
{
  ConsoleRelease();
}

ArchiveStreamConsoleIn::ArchiveStreamConsoleIn()
  : ArchiveStreamWindowsFileIn(Platform::StandardHandle(Platform::StandardInput), false)
{
}

ArchiveStreamConsoleOut::ArchiveStreamConsoleOut()
  : ArchiveStreamWindowsFileOut(Platform::StandardHandle(Platform::StandardOutput), false)
{
}

int ArchiveStreamConsoleOut::DataExchange(void *buffer, int count)
{
  if (_error) return _error;
  const char *data = static_cast<const char *>(buffer);
  for (int offset = 0; offset < count; offset += StreamLimits::ConsoleWriteChunk)
  {
    int piece = std::min(StreamLimits::ConsoleWriteChunk, count - offset);
    if (Platform::WriteAtPointer(_handle, data + offset, piece) != piece)
    {
      _error = StreamIOFailed;
      break;
    }
  }
  return _error;
}

ArchiveStreamConsoleError::ArchiveStreamConsoleError()
  : ArchiveStreamWindowsFileOut(Platform::StandardHandle(Platform::StandardError), false)
{
}
