/*
 * Counts named quantities and collects timed samples for each frame, and writes the counts as rows
 * of a text log. A PerfCounter registers with its set on first use and then adds to its record
 * there; a PerfScope measures its own lifetime and hands it to AddSample of the timed set.
 * FrameReport copies the current values and writes a row, while BeginFrame moves the frame's start
 * and discards the samples. Slots are claimed by interlocked increments, and the arrays behind
 * them are allocated on first use.
 */
#include "support/base/PerfCounters.hpp"

#include "support/base/AppFrame.hpp"
#include "support/base/EarlyInit.hpp"
#include "support/base/Fatal.hpp"
#include "support/base/NumberText.hpp"
#include "support/platform/Platform.hpp"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
constexpr int PlainSetCapacity = 150;
constexpr int TimedSetCapacity = 450;
// Samples kept between two calls of BeginFrame; further ones are dropped.
constexpr int TimedSetSampleCapacity = 100000;
/// Data lines between two headers of the report.
constexpr int ReportLinesPerHeader = 30;
/// The fps column shows at most this.
constexpr float ReportMaxFps = 999.0f;

/// Copies at most size - 1 characters of text and terminates.
void CopyCut(char *dest, int size, const char *text)
{
  int n = 0;
  for (; n < size - 1 && text[n]; n++) dest[n] = text[n];
  dest[n] = 0;
}

// Does not return null: the non-throwing new lets the failure be reported with its size, and that
// report ends the program.
template <class T>
T *AllocateArray(int count)
{
  T *array = new (std::nothrow) T[size_t(count)];
  if (!array) FatalOutOfMemory(size_t(count) * sizeof(T));
  return array;
}

/// The array of count items that slot holds, made by the first caller (null while count
/// is 0): when threads race, one thread's array wins and any other is let go.
template <class T>
T *MadeOnFirstUse(std::atomic<T *> &slot, int count)
{
  T *array = slot.load();
  if (!array && count > 0)
  {
    T *made = AllocateArray<T>(count);
    // A failed exchange loads the winner's pointer into array, so the loser deletes its own and
    // returns the shared one.
    if (slot.compare_exchange_strong(array, made)) array = made;
    else delete[] made;
  }
  return array;
}
} // namespace

// ---------------------------------------------------------------------------------------
// PerfLog

bool PerfLog::Open(const char *path)
{
  // An earlier file is closed first, since its handle is about to be overwritten.
  Close();
  _file = Platform::OpenFileReplace(path);
  _writeCount = 0;
  return IsOpen();
}

void PerfLog::Close()
{
  if (IsOpen()) Platform::CloseFile(_file);
  _file = Platform::InvalidFileHandle;
}

void PerfLog::Write(const char *text)
{
  if (_debugger) Platform::DebugOutput(text);
  if (!IsOpen()) return;
  // Line ends become "\r\n" on the way, a chunk at a time.
  char chunk[256];
  int used = 0;
  for (const char *p = text;; p++)
  {
    // One character can take two bytes, '\r' and '\n', so the chunk is written out once fewer than
    // three are free, and once more at the end of the text if anything is left.
    if (used >= int(sizeof(chunk)) - 2 || (!*p && used > 0))
    {
      Platform::WriteFileData(_file, chunk, used);
      used = 0;
    }
    if (!*p) break;
    if (*p == '\n') chunk[used++] = '\r';
    chunk[used++] = *p;
  }
  // Added as unsigned, so that a very long run wraps without signed overflow.
  _writeCount = int(unsigned(_writeCount) + 1);
}

void PerfLog::WriteInt(int value)
{
  if (!IsActive()) return;
  char buf[32];
  NumText::Format(buf, sizeof(buf), "%6d", value);
  Write(buf);
}

void PerfLog::WriteFloat(float value)
{
  if (!IsActive()) return;
  // The largest float has 39 digits before the point, so with a sign and two decimals it takes 43
  // characters.
  char buf[64];
  NumText::Format(buf, sizeof(buf), "%6.2f", double(value));
  Write(buf);
}

// ---------------------------------------------------------------------------------------
// PerfCounters

void PerfCounterRecord::FrameReset()
{
  // Clears the values and histories only; the name, group, scale and column flags stay, so the
  // slot remains registered.
  _value = _value2 = _lastValue = _lastValue2 = _extra = 0;
  std::fill(std::begin(_more), std::end(_more), 0);
  std::fill(std::begin(_historyA), std::end(_historyA), 0);
  std::fill(std::begin(_historyB), std::end(_historyB), 0);
}

PerfCounters::PerfCounters(int capacity, int sampleCapacity)
    : _timed(sampleCapacity > 0), _capacity(std::max(capacity, 0)), _sampleCapacity(std::max(sampleCapacity, 0))
{
}

PerfCounters::~PerfCounters()
{
  // Must come before the arrays are freed, because Close makes a last report from the records.
  if (_enabled) Close();
  delete[] _samples.load(); // releases the sample names
  delete[] _counters.load();
}

PerfCounterRecord *PerfCounters::Records()
{
  return MadeOnFirstUse(_counters, _capacity);
}

// Returns the slot of name, or -1 when the set is disabled or full. A name already present gets
// its existing slot, and the group and scale passed this time are ignored.
int PerfCounters::New(const char *name, const char *group, int scale)
{
  if (!_enabled) return -1;
  if (!name) name = "";
  if (!group) group = "";
  int found = Find(name);
  if (found >= 0) return found;
  PerfCounterRecord *records = Records(); // before the count, so that a used slot has its array
  // The increment gives each caller a number of its own, starting from 1. It also counts refused
  // calls, so _used can exceed the capacity, which is why readers clamp it.
  int n = Platform::InterlockedIncrement(_used);
  if (n <= 0 || n > _capacity)
  {
    ErrorMessage("No more counters enabled %d/%d, %s ignored", n, _capacity, name);
    return -1;
  }
  PerfCounterRecord &record = records[n - 1];
  CopyCut(record._name, PerfCounterRecord::NameSize, name);
  CopyCut(record._group, PerfCounterRecord::GroupSize, group);
  record._scale = scale;
  record._extra = 0;
  // A group starting with '*' marks the counters for which PerfCounter::IsEnabled can be true.
  record._mainThreadTiming = group[0] == '*';
  return n - 1;
}

int PerfCounters::Find(const char *name) const
{
  int n = std::clamp(int(_used), 0, _capacity);
  const PerfCounterRecord *records = _counters.load();
  for (int i = 0; i < n; i++)
    if (strcmp(records[i]._name, name) == 0) return i;
  return -1;
}

void PerfCounters::Reset()
{
  _headerPending = 1;
  _separatorPending = 1;
  _lineCount = 0;
  int n = std::clamp(int(_used), 0, _capacity);
  PerfCounterRecord *records = _counters.load();
  for (int i = 0; i < n; i++) records[i].FrameReset();
}

int PerfCounters::SampleCount() const
{
  // Dropped samples are counted too, so the raw count can pass the capacity.
  return std::clamp(int(_sampleCount), 0, _sampleCapacity);
}

void PerfCounters::FrameReport(float fps)
{
  _previousFrameTime = _frameTime;
  int n = std::clamp(int(_used), 0, _capacity);
  PerfCounterRecord *records = _counters.load();
  // Done even while logging is off or frames are being skipped. _value itself is not cleared here.
  for (int i = 0; i < n; i++)
  {
    records[i]._lastValue = records[i]._value;
    records[i]._lastValue2 = records[i]._value2;
  }
  for (int i = 0; i < n; i++)
  {
    PerfCounterRecord &r = records[i];
    // Once a counter has been seen with a value other than 0, its column stays, even if it falls
    // back to 0.
    if (!r._hidden && !r._shown && r._value != 0) r._shown = 1;
  }
  if (!_logging) return;
  if (_framesToSkip > 0)
  {
    _framesToSkip--;
    return;
  }

  if (_lineCount++ >= ReportLinesPerHeader) _headerPending = 1;
  if (_headerPending)
  {
    _headerPending = 0;
    _lineCount = 0;
    if (_log.IsActive())
    {
      _log.Write("   fps");
      _log.Write("  wset");
      _log.Write(" Alloc");
      _log.Write(" NFree");
      for (int i = 0; i < n; i++)
      {
        const PerfCounterRecord &r = records[i];
        if (!r._shown || r._hidden) continue;
        char column[PerfCounterRecord::NameSize + 8];
        // Names are padded on the left to six characters, the width WriteInt gives its numbers.
        NumText::Format(column, sizeof(column), "%6s", r._name);
        column[6] = 0; // a longer name shows its first 6 characters
        _log.Write(column);
      }
      _log.Write("\n");
    }
  }
  if (_separatorPending)
  {
    _separatorPending = 0;
    _log.Write("----------------------------------------------------");
    _log.Write("-----------------------------------------\n");
  }
  if (_log.IsActive())
  {
    _log.WriteFloat(std::min(fps, ReportMaxFps));
    _log.WriteInt(int(GetWorkingSetSize() >> 20));
    _log.WriteInt(1); // Alloc
    _log.WriteInt(1); // NFree
    for (int i = 0; i < n; i++)
    {
      const PerfCounterRecord &r = records[i];
      if (!r._shown || r._hidden || r._scale == 0) continue;
      // In 64 bits, so that the most negative value divided by -1 cannot overflow.
      _log.WriteInt(int(int32_t(uint32_t(int64_t(r._value) / r._scale))));
    }
    _log.Write("\n");
  }
}

void PerfCounters::AddSample(int64_t start, int64_t end, const RString &name, const PerfCounter &counter)
{
  int k = Platform::InterlockedIncrement(_sampleCount);
  if (k <= 0 || k > _sampleCapacity) return; // full: dropped
  // A scope that began before this frame counts from the frame's start: with a frame start of
  // 1000, a sample from 900 to 1300 is stored as start 0, duration 300.
  if (start < _frameStart) start = _frameStart;
  PerfSample &sample = MadeOnFirstUse(_samples, _sampleCapacity)[k - 1];
  sample._start = int32_t(uint32_t(uint64_t(start - _frameStart)));
  sample._duration = int32_t(uint32_t(uint64_t(end - start)));
  sample._counter = counter.IndexIfRegistered();
  sample._threadId = Platform::CurrentThreadId();
  sample._name = name;
}

void PerfCounters::Close()
{
  // The last report has to go out while the log is still open.
  FrameReport(0);
  _enabled = 0;
  _log.Close();
}

void PerfCounters::BeginFrame()
{
  int64_t now = GetPerfCounter();
  // The first frame has no earlier start to measure from, so _frameTime is left as it is.
  if (_frameStart != 0) _frameTime = now - _frameStart;
  _frameStart = now;
  PerfSample *samples = _samples.load();
  // Names are let go while the count still tells which slots were used.
  for (int i = SampleCount() - 1; i >= 0; i--) samples[i]._name = RString();
  _sampleCount = 0;
}

// ---------------------------------------------------------------------------------------
// PerfCounter and PerfScope

int PerfCounter::Index()
{
  if (!_registered)
  {
    // Set before the call and whatever it returns, so a refused counter keeps -1 and does not ask
    // again.
    _registered = true;
    _index = _set->New(_name, _group, _scale);
  }
  return _index;
}

// Asking registers the counter as a side effect.
bool PerfCounter::IsEnabled()
{
  int index = Index();
  if (index < 0) return false;
  return _set->IsEnabled() && _set->Record(index)._mainThreadTiming;
}

void PerfCounter::Add(int value)
{
  int index = Index();
  // Interlocked, so that additions from several threads are not lost.
  if (index >= 0) Platform::InterlockedAdd(_set->Record(index)._value, value);
}

PerfScope::PerfScope(PerfCounter &counter, bool wanted) : _start(0), _counter(counter), _active(false)
{
  // Timing switched off wins over everything, then timing of all threads; otherwise the caller
  // must want it and be on the main thread.
  const PerfCounters &timed = GPerfTimedCounters;
  if (timed.IsTimingOff()) _active = false;
  else if (timed.TimeAllThreads()) _active = true;
  else _active = wanted && Platform::CurrentThreadId() == MainThreadId();
  if (_active) _start = GetPerfCounter();
}

// The setting is read again here, so a scope that began inactive is still recorded if all threads
// are timed by now. Its _start is then 0, which AddSample raises to the frame's start.
PerfScope::~PerfScope()
{
  if (_active || GPerfTimedCounters.TimeAllThreads())
    GPerfTimedCounters.AddSample(_start, GetPerfCounter(), _name, _counter);
}

// ---------------------------------------------------------------------------------------
// Globals, in their start-up order (one initialiser group, in the order written here)

namespace
{
struct PlainCounterSet : PerfCounters
{
  PlainCounterSet() : PerfCounters(PlainSetCapacity, 0)
  {
    // The scale of 1024 divides what the report prints: a value of 2048 appears as 2.
    New("mSize", "\"other\"", 1024);
    New("tHeap", "\"other\"", 1024);
    New("tGRAM", "\"other\"", 1024);
  }
};

/// The working-set query is looked up before anything else of the counters.
struct WorkingSetQuery
{
  WorkingSetQuery() { Platform::LoadWorkingSetQuery(); }
};

/// The tick scale and the id of the thread that runs the start-up.
struct StartupClock
{
  // Whole-number division at both steps: 10000000 ticks a second give 100, then 6.
  int _tickScale = int(Platform::PerfTicksPerSecond() / 100000 / 16);
  uint32_t _mainThreadId = Platform::CurrentThreadId();
};

LIB_EARLY_INIT WorkingSetQuery TheWorkingSetQuery;
LIB_EARLY_INIT PlainCounterSet ThePlainSet;
LIB_EARLY_INIT PerfCounters TheTimedSet(TimedSetCapacity, TimedSetSampleCapacity);
LIB_EARLY_INIT const StartupClock TheStartupClock;
} // namespace

PerfCounters &GPerfCounters = ThePlainSet;
PerfCounters &GPerfTimedCounters = TheTimedSet;

uint32_t MainThreadId()
{
  // Reads 0 until TheStartupClock has been constructed, so earlier start-up code cannot rely on
  // it.
  return TheStartupClock._mainThreadId;
}

int64_t GetPerfCounter()
{
  return Platform::PerfTicks();
}

int GetPerfCounterScale()
{
  return TheStartupClock._tickScale;
}

uint64_t GetWorkingSetSize()
{
  return Platform::WorkingSetSize();
}
