#pragma once
// Performance counters: named counters registered in two global counter sets, timing
// scopes, and a per-frame statistics table written to a log.
//
// Nothing here logs or times until a program switches it on: by default the sets only
// register names. Counter records and samples are fixed arrays allocated at start-up,
// so registering and sampling never allocate; both are claimed with interlocked
// increments, so any thread may register counters and add samples. Reports and resets
// belong to one thread.

#include "support/base/RString.hpp"

#include "support/platform/Files.hpp"

#include <atomic>
#include <cstdint>

/// Output of the reports: a file, the debugger output, or both.
class PerfLog
{
  Platform::FileHandle _file = Platform::InvalidFileHandle;
  bool _debugger = false;
  int _writeCount = 0;

public:
  PerfLog() = default;
  PerfLog(const PerfLog &) = delete;
  PerfLog &operator=(const PerfLog &) = delete;
  ~PerfLog() { Close(); }

  /// Opens a log file; a file open before is closed first. The log is a text file with
  /// "\r\n" line ends on every platform. Like every file the library writes, it takes
  /// the place of an older file of that name only when it is closed. False when it
  /// cannot be opened.
  bool Open(const char *path);
  void Close();
  bool IsOpen() const { return Platform::IsValidFileHandle(_file); }
  /// Also send every text to the debugger output.
  void SetDebugOutput(bool on) { _debugger = on; }
  /// True when a write goes anywhere.
  bool IsActive() const { return IsOpen() || _debugger; }
  /// Texts written to the file since it was opened.
  int WriteCount() const { return _writeCount; }

  /// Writes the text (no terminator).
  void Write(const char *text);
  /// "%6d" and "%6.2f"; nothing when neither a file nor the debugger output is set.
  void WriteInt(int value);
  void WriteFloat(float value);
};

/// One counter of a set.
struct PerfCounterRecord
{
  static constexpr int NameSize = 32;  ///< at most 31 characters used
  static constexpr int GroupSize = 16; ///< at most 15 characters used
  static constexpr int HistorySize = 16;

  char _name[NameSize] = "";
  char _group[GroupSize] = "";
  int _value = 0;      ///< this frame's value
  int _value2 = 0;     ///< this frame's second value
  int _lastValue = 0;  ///< value of the previous frame
  int _lastValue2 = 0;
  int _scale = 1;      ///< divisor applied when the value is written
  int _extra = 0;
  uint8_t _hidden = 0; ///< never shown in the report
  uint8_t _shown = 1;  ///< has a column in the report
  uint8_t _mainThreadTiming = 0; ///< the group begins with '*': scopes time it on the main thread
  int _more[4] = {};
  int _historyA[HistorySize] = {};
  int _historyB[HistorySize] = {};

  /// Clears the values, last values, extra, the further ints and both histories.
  void FrameReset();
};

/// One timed section of a frame.
struct PerfSample
{
  int32_t _start = 0;    ///< ticks since the frame start (low 32 bits)
  int32_t _duration = 0; ///< ticks
  int _counter = -1;     ///< index of the counter in its set
  uint32_t _threadId = 0;
  RString _name;
};

class PerfCounter;

/// A counter set: counter records, and for the timed set a sample buffer.
class PerfCounters
{
  uint8_t _enabled = 1;
  uint8_t _headerPending = 1;
  uint8_t _separatorPending = 1;
  int _lineCount = 0;
  int _framesToSkip = 5;
  uint8_t _logging = 0;
  uint8_t _timed = 0;
  int _capacity;
  /// Made by the first counter registered (most programs register none in the timed set).
  std::atomic<PerfCounterRecord *> _counters{nullptr};
  int32_t _used = 0;
  /// Made by the first sample stored (most programs never time anything).
  std::atomic<PerfSample *> _samples{nullptr};
  int _sampleCapacity = 0;
  int32_t _sampleCount = 0;
  int64_t _frameStart = 0;
  uint8_t _timeAllThreads = 0;
  int _timingOff = 0;
  int64_t _frameTime = 0;
  int64_t _previousFrameTime = 0;
  PerfLog _log;

  /// The record array, made on first use (null for a set of no capacity).
  PerfCounterRecord *Records();

public:
  /// Capacity counter records and, when sampleCapacity > 0, room for a timed set's samples
  /// (the buffer is made when the first sample comes).
  PerfCounters(int capacity, int sampleCapacity);
  PerfCounters(const PerfCounters &) = delete;
  PerfCounters &operator=(const PerfCounters &) = delete;
  /// Closes the set (a last report) and frees its records and samples.
  ~PerfCounters();

  /// Registers a counter: its index, the existing index when the name is registered
  /// already, or -1 when the set is disabled or full ("No more counters enabled ...").
  /// The name is cut to 31 characters and the group to 15.
  int New(const char *name, const char *group, int scale);
  /// The first used record whose name equals name byte for byte, or -1.
  int Find(const char *name) const;
  /// Header and separator pending, line count 0, every used record given a frame reset.
  void Reset();
  /// Ends a frame: keeps the values as last values and, while logging (after the
  /// frames to skip), writes one data line (with the header every 31 lines).
  void FrameReport(float fps);
  /// Stores one timed section; dropped silently when the sample buffer is full.
  void AddSample(int64_t start, int64_t end, const RString &name, const PerfCounter &counter);
  /// A last report with 0 frames per second, then the set is disabled and its log closed.
  void Close();

  bool IsEnabled() const { return _enabled != 0; }
  bool IsTimed() const { return _timed != 0; }
  int Capacity() const { return _capacity; }
  /// Records handed out so far: may pass the capacity after failed registrations.
  int Used() const { return _used; }
  PerfCounterRecord &Record(int index) { return _counters.load()[index]; }
  const PerfCounterRecord &Record(int index) const { return _counters.load()[index]; }
  /// Samples stored this frame (at most the sample capacity).
  int SampleCount() const;
  const PerfSample &Sample(int index) const { return _samples.load()[index]; }

  // What a program that wants reports and timing switches on.
  PerfLog &Log() { return _log; }
  void SetLogging(bool on) { _logging = on; }
  bool TimeAllThreads() const { return _timeAllThreads != 0; }
  void SetTimeAllThreads(bool on) { _timeAllThreads = on; }
  bool IsTimingOff() const { return _timingOff == 1; }
  void SetTimingOff(bool off) { _timingOff = off ? 1 : 0; }
  /// Starts a frame now: the frame time becomes the time since the last start, and the
  /// sample buffer is emptied.
  void BeginFrame();
  int64_t FrameStart() const { return _frameStart; }
  int64_t FrameTime() const { return _frameTime; }
  int64_t PreviousFrameTime() const { return _previousFrameTime; }
};

/// A handle of one counter, usually a static object where the counter is used; it
/// registers itself the first time it is asked for its index.
class PerfCounter
{
  PerfCounters *_set;
  const char *_name;
  const char *_group;
  int _scale;
  int _index = -1;
  bool _registered = false;

public:
  constexpr PerfCounter(PerfCounters &set, const char *name, const char *group, int scale = 1)
      : _set(&set), _name(name), _group(group), _scale(scale)
  {
  }

  /// The counter's index in its set; registers on the first call. -1 when the
  /// registration failed: the counter is then ignored.
  int Index();
  /// The index as it stands, without registering.
  int IndexIfRegistered() const { return _index; }
  PerfCounters &Set() const { return *_set; }
  /// True when registered, its set is enabled and its group begins with '*'.
  bool IsEnabled();
  /// Adds to this frame's value (nothing when the counter is ignored).
  void Add(int value);
};

/// Times the section of code it lives in, into the timed set.
class PerfScope
{
  int64_t _start;
  PerfCounter &_counter;
  bool _active;
  RString _name;

public:
  /// wanted: PerfCounter::IsEnabled of the counter. Active when the timed set is not
  /// switched off and either times all threads or, when wanted, runs on the main thread.
  PerfScope(PerfCounter &counter, bool wanted);
  PerfScope(const PerfScope &) = delete;
  PerfScope &operator=(const PerfScope &) = delete;
  ~PerfScope();
  bool IsActive() const { return _active; }
  /// A name for this scope's sample.
  void SetName(const RString &name) { _name = name; }
};

/// The plain set (150 records; registers "mSize", "tHeap" and "tGRAM" in the group
/// "\"other\"" with scale 1024) and the timed set (450 records, 100000 samples).
extern PerfCounters &GPerfCounters;
extern PerfCounters &GPerfTimedCounters;

/// The id of the thread that ran the start-up.
uint32_t MainThreadId();

/// The current high-resolution tick count.
int64_t GetPerfCounter();
/// Ticks per second / 100000 / 16, computed once at start-up; 0 without a counter.
int GetPerfCounterScale();
/// The working-set size in bytes; 0 when the query is missing or fails.
uint64_t GetWorkingSetSize();
