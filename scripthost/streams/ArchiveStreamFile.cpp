// Streams over file and pipe handles, and the console streams over the standard handles.

#include "scripthost/streams/ArchiveStream.hpp"

#include "scripthost/streams/StreamLimits.hpp"
#include "support/platform/Handles.hpp"

#include <algorithm>

// Moves bytes between the streams and system handles through the Platform calls. Inputs hand bytes
// out of a read-ahead buffer, so the handle's file pointer runs ahead of the reader by what is
// held; Tell and Seek correct for that, and a file output makes its reader settle before it writes
// or moves. A set error blocks reads, writes and seeks until it is cleared. Console streams borrow
// the standard handles, and their inputs share one buffer. They are counted, so that a console
// made for them goes with the last user.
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
  // A move by 0 from the current position changes nothing and reports where the pointer stands.
  return Platform::MoveFilePointer(_handle, 0, 1);
}

void ArchiveStreamWindowsFile::Seek(int64_t offset, int origin)
{
  if (_error || origin < 0 || origin > 2) return;
  if (Platform::MoveFilePointer(_handle, offset, origin) < 0) _error = StreamIOFailed;
}

int ArchiveStreamWindowsFileIn::ReadSome(char *buffer, int count)
{
  if (_error) return 0;
  // The callback runs only when nothing is held, so bytes read earlier are handed out before an
  // error or the end shows.
  return _buffer->Read(buffer, count, [this](char *to, int size) {
    int32_t got = Platform::ReadAtPointer(_handle, to, size);
    if (got <= 0) _error = got < 0 ? StreamIOFailed : StreamEndOfData;
    return got > 0 ? int(got) : 0;
  });
}

const char *ArchiveStreamWindowsFileIn::Ready(int &count)
{
  count = 0;
  return _error ? nullptr : _buffer->Ready(count);
}

int ArchiveStreamWindowsFileIn::DataExchange(void *buffer, int count)
{
  if (_error) return _error;
  char *to = static_cast<char *>(buffer);
  int got = 0;
  // ReadSome may bring less than asked, so this repeats until the count is reached or it returns
  // 0.
  for (int n; got < count && (n = ReadSome(to + got, count - got)) > 0;) got += n;
  // Nothing read is the end, also after a failed read (and for a count of 0).
  if (got == 0)
  {
    _error = StreamEndOfData;
    return _error;
  }
  if (got != count)
  {
    // This replaces the error that ReadSome left: with 10 bytes asked and 4 read, the result is -3
    // and _lastCount is 4.
    _lastCount = got;
    SetError(StreamShortTransfer);
  }
  return _error;
}

int64_t ArchiveStreamWindowsFileIn::Tell()
{
  int64_t position = ArchiveStreamWindowsFile::Tell();
  // With the file pointer at 4096 and 4000 bytes held, the reader stands at 96.
  return position < 0 ? position : position - _buffer->Held();
}

void ArchiveStreamWindowsFileIn::Seek(int64_t offset, int origin)
{
  if (_error || origin < 0 || origin > 2) return;
  // From the current position: the one of the reader, behind what is held.
  if (origin == 1) offset -= _buffer->Held();
  // What is held stays when the handle cannot move (a pipe): nothing read is lost.
  if (Platform::MoveFilePointer(_handle, offset, origin) < 0)
    _error = StreamIOFailed;
  else
    _buffer->Drop();
}

void ArchiveStreamWindowsFileIn::Settle()
{
  int held = _buffer->Held();
  // The bytes are dropped only if the pointer really moved back; on a pipe the move fails and they
  // stay for the reader.
  if (held > 0 && Platform::MoveFilePointer(_handle, -held, 1) >= 0) _buffer->Drop();
}

int ArchiveStreamWindowsFileOut::WriteAll(const char *data, int count)
{
  for (int done = 0; done < count && !_error;)
  {
    int32_t n = Platform::WriteAtPointer(_handle, data + done, count - done);
    // A write that takes 0 bytes must count as a failure, or the loop would never end.
    if (n <= 0)
    {
      _systemError = n < 0 ? Platform::LastFileError() : 0;
      _error = StreamIOFailed;
    }
    else
      done += n;
  }
  return _error;
}

int ArchiveStreamWindowsFileOut::DataExchange(void *buffer, int count)
{
  if (_error) return _error;
  // Without this the write would land behind the bytes read ahead, not where reading stands.
  if (_reader) _reader->Settle();
  return WriteAll(static_cast<const char *>(buffer), count);
}

int64_t ArchiveStreamWindowsFileOut::Tell()
{
  if (_reader) _reader->Settle();
  return ArchiveStreamWindowsFile::Tell();
}

void ArchiveStreamWindowsFileOut::Seek(int64_t offset, int origin)
{
  if (_reader) _reader->Settle();
  ArchiveStreamWindowsFile::Seek(offset, origin);
}

void ArchiveStreamWindowsFileOut::Flush()
{
  if (!Platform::FlushFile(_handle)) _error = int(Platform::LastFileError());
}

// --- console ---------------------------------------------------------------------------------

namespace
{
int TheConsoleUsers = 0;

// What the console inputs read ahead of the script: one buffer for the one standard
// input, kept for the whole run.
InputBuffer &TheConsoleInput()
{
  // The buffer is never deleted, so console inputs destroyed late in the program's exit can still
  // use it.
  static InputBuffer *buffer = new InputBuffer;
  return *buffer;
}
}

void ConsoleAttach()
{
  if (TheConsoleUsers != 0)
  {
    TheConsoleUsers++;
    return;
  }
  // Counting the first user twice keeps the count at 1 after the last release, so ConsoleRelease
  // returns early.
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
  // Goes on only when the last user of a console made by ConsoleAttach leaves.
  if (--TheConsoleUsers >= 1) return;
  Platform::SwallowConsoleControlEvents(false);
  Platform::ReleaseConsole();
  TheConsoleUsers = 0;
  // With the handles cleared, the next ConsoleAttach finds none and makes a new console.
  Platform::SetStandardHandle(Platform::StandardInput, 0);
  Platform::SetStandardHandle(Platform::StandardOutput, 0);
  Platform::SetStandardHandle(Platform::StandardError, 0);
}

int ConsoleUsers()
{
  return TheConsoleUsers;
}

// This class is the first base of the console streams, so a console exists before their other base
// asks for its standard handle. Destruction runs the other way round, releasing the console last.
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
  // Both pointers must name the same buffer, since a reader may take bytes through _readAhead
  // directly.
  _buffer = _readAhead = &TheConsoleInput();
}

ArchiveStreamConsoleOut::ArchiveStreamConsoleOut()
  : ArchiveStreamWindowsFileOut(Platform::StandardHandle(Platform::StandardOutput), false)
{
}

int ArchiveStreamConsoleOut::DataExchange(void *buffer, int count)
{
  if (_error) return _error;
  const char *data = static_cast<const char *>(buffer);
  // The last piece may be shorter than a chunk, and an error set by WriteAll ends the loop.
  for (int offset = 0; offset < count && !_error; offset += StreamLimits::ConsoleWriteChunk)
    WriteAll(data + offset, std::min(StreamLimits::ConsoleWriteChunk, count - offset));
  return _error;
}

// DataExchange is inherited from the file output here, so writes are not cut into console chunks.
ArchiveStreamConsoleError::ArchiveStreamConsoleError()
  : ArchiveStreamWindowsFileOut(Platform::StandardHandle(Platform::StandardError), false)
{
}
