/*
 * Exercises counter registration, the per-frame text report, the sample buffer and the timing
 * scopes. Tests that change records build a PerfCounters of their own, sized by a number of
 * records and a number of samples, so indexes start at 0 and nothing leaks between tests. The
 * scope tests work on the global GPerfTimedCounters instead, and rely on TimedSetSwitches to put
 * its state back. The report tests write to a temporary file, close the log, and only then compare
 * the text, after ReportLines has replaced the part that varies from run to run.
 */
#include "support/base/PerfCounters.hpp"

#include "common/MessageCapture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

/// A log file in the temporary folder, removed afterwards.
class TempLog
{
public:
  std::string path;
  // Only builds the path; the file appears when a log is opened on it. The name is the only part
  // that varies, so each test needs its own.
  explicit TempLog(const char *name)
  {
    path = (std::filesystem::temp_directory_path() / (std::string("perf_") + name + ".log")).string();
  }
  ~TempLog() { std::filesystem::remove(path); }
  std::string Read() const
  {
    // Binary mode keeps the "\r\n" pairs as written, which ReportLines searches for.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

/// The report's lines, with the working-set column (its only run-dependent field) and
/// the line ends checked and taken out.
std::vector<std::string> ReportLines(const std::string &text)
{
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size())
  {
    size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "every line ends with \\r\\n";
    // Without this break, npos + 2 would wrap round to 1 and the loop would start again near the
    // beginning of the text.
    if (end == std::string::npos) break;
    std::string line = text.substr(start, end - start);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // Columns are six characters wide, so the working set fills characters 6 to 11 of a data line.
    // Separators (leading '-') and headers (leading "   fps") are left alone, and the size test
    // keeps the replacement within the line.
    if (line.size() >= 12 && line[0] != '-' && line.compare(0, 6, "   fps") != 0) line.replace(6, 6, "  WSET");
    lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

const char Separator[] = "---------------------------------------------------------------------------------------------";

TEST(PerfCounters, RegisteringTwiceGivesTheSameRecord)
{
  PerfCounters set(10, 0);
  int a = set.New("decode", "*io", 4);
  EXPECT_EQ(a, 0);
  // A second registration returns the first index and ignores the new group and scale, so the
  // record below still has scale 4 and the timing flag that came from the '*' in "*io".
  EXPECT_EQ(set.New("decode", "other", 1), a);
  EXPECT_EQ(set.New("encode", "io", 1), 1);
  EXPECT_EQ(set.Find("encode"), 1);
  EXPECT_EQ(set.Find("Encode"), -1); // byte for byte
  EXPECT_EQ(set.Record(a)._scale, 4);
  EXPECT_EQ(set.Record(a)._mainThreadTiming, 1);
  EXPECT_EQ(set.Record(1)._mainThreadTiming, 0);
}

TEST(PerfCounters, NamesAndGroupsAreCut)
{
  PerfCounters set(10, 0);
  // Both texts are longer than a record keeps: 40 characters are cut to 31, and 20 are cut to 15.
  std::string name(40, 'n'), group(20, 'g');
  int index = set.New(name.c_str(), group.c_str(), 1);
  EXPECT_EQ(std::string(set.Record(index)._name), name.substr(0, 31));
  EXPECT_EQ(std::string(set.Record(index)._group), group.substr(0, 15));
}

TEST(PerfCounters, FullSetReportsAndIgnores)
{
  PerfCounters set(150, 0);
  MessageCapture messages;
  for (int i = 0; i < 150; i++) ASSERT_EQ(set.New(("c" + std::to_string(i)).c_str(), "g", 1), i);
  EXPECT_EQ(set.New("oneTooMany", "g", 1), -1);
  EXPECT_EQ(set.New("another", "g", 1), -1);
  EXPECT_EQ(set.New("c7", "g", 1), 7); // registered names are still found
  ASSERT_EQ(messages.lines.size(), 2u);
  EXPECT_EQ(messages.lines[0].kind, "error");
  EXPECT_EQ(messages.lines[0].text, "No more counters enabled 151/150, oneTooMany ignored");
  EXPECT_EQ(messages.lines[1].text, "No more counters enabled 152/150, another ignored");
  // Refused registrations are counted too: 150 records plus two refusals give 152. Used() can
  // therefore exceed Capacity() and is no bound for record indexes.
  EXPECT_EQ(set.Used(), 152);
}

/// The capture, for reports that come from several threads.
class LockedCapture : public MessageCapture
{
  std::mutex _lock;

public:
  // Refused registrations can report from several threads at once, so the base class's recording
  // runs under the lock.
  void ErrorMessage(const char *format, va_list args) override
  {
    std::lock_guard<std::mutex> hold(_lock);
    MessageCapture::ErrorMessage(format, args);
  }
};

TEST(PerfCounters, ThreadsClaimDistinctRecords)
{
  // Four threads register 40 names each in a set of 150: every name that got a record
  // has its own, and the records hold exactly those names.
  PerfCounters set(150, 0);
  LockedCapture messages;
  // Sized before the threads start, and each thread appends only to its own inner vector, so the
  // indexes need no lock.
  std::vector<std::vector<int>> indexes(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; i++)
        indexes[t].push_back(set.New(("t" + std::to_string(t) + "n" + std::to_string(i)).c_str(), "g", 1));
    });
  // Joining comes first because the checks below read what the threads wrote.
  for (std::thread &thread : threads) thread.join();
  std::vector<bool> taken(150, false);
  int failed = 0;
  for (int t = 0; t < 4; t++)
    for (int i = 0; i < 40; i++)
    {
      int index = indexes[t][i];
      if (index < 0)
      {
        failed++;
        continue;
      }
      EXPECT_FALSE(taken[index]) << index;
      taken[index] = true;
      EXPECT_EQ(set.Record(index)._name, "t" + std::to_string(t) + "n" + std::to_string(i));
    }
  // Four times 40 names make 160 for 150 records, so ten are refused whatever the thread order,
  // with one message each.
  EXPECT_EQ(failed, 10);
  EXPECT_EQ(int(messages.lines.size()), failed);
}

TEST(PerfCounters, ClosedSetRegistersNothing)
{
  PerfCounters set(10, 0);
  PerfCounter counter(set, "late", "*g");
  // Closed before the counter's first use, so the counter can no longer get a record. Unlike a
  // full set, a closed one refuses without a message.
  set.Close();
  MessageCapture messages;
  EXPECT_EQ(set.New("late", "g", 1), -1);
  EXPECT_FALSE(counter.IsEnabled());
  EXPECT_EQ(counter.IndexIfRegistered(), -1);
  EXPECT_TRUE(messages.lines.empty());
}

TEST(PerfCounters, PlainSetHoldsTheMemoryCounters)
{
  EXPECT_EQ(GPerfCounters.Capacity(), 150);
  EXPECT_EQ(GPerfTimedCounters.Capacity(), 450);
  const char *names[] = {"mSize", "tHeap", "tGRAM"};
  for (int i = 0; i < 3; i++)
  {
    // The memory counters must hold the first three records in exactly this order. The quotes in
    // the group name are part of its text.
    ASSERT_EQ(GPerfCounters.Find(names[i]), i);
    EXPECT_STREQ(GPerfCounters.Record(i)._group, "\"other\"");
    EXPECT_EQ(GPerfCounters.Record(i)._scale, 1024);
  }
}

TEST(PerfCounters, CounterRegistersOnFirstUse)
{
  PerfCounters set(10, 0);
  PerfCounter timed(set, "t", "*g"), plain(set, "p", "g");
  // Asking for the index this way does not register the counter.
  EXPECT_EQ(timed.IndexIfRegistered(), -1);
  EXPECT_TRUE(timed.IsEnabled());
  EXPECT_FALSE(plain.IsEnabled()); // a group without '*' is not timed by scopes
  plain.Add(5);
  plain.Add(2);
  EXPECT_EQ(set.Record(plain.Index())._value, 7);
  // IsEnabled() is the only other call made on the first counter, so it must have registered it.
  EXPECT_EQ(set.Used(), 2);
}

TEST(PerfCounters, ReportWritesHeaderSeparatorAndData)
{
  // Declared outside the block, so the set is destroyed before the file is read and removed.
  TempLog log("report");
  {
    PerfCounters set(10, 0);
    int frames = set.New("frames", "g", 1);
    int cut = set.New("abcdefghi", "g", 1); // shown as its first 6 characters
    int bytes = set.New("bytes", "g", 1024);
    int noScale = set.New("noscale", "g", 0); // a header column but no value field
    ASSERT_TRUE(set.Log().Open(log.path.c_str()));
    set.SetLogging(true);
    set.Record(frames)._value = 7;
    set.Record(cut)._value = -3;
    // 5119 / 1024 is shown as 4: the remainder is dropped, not rounded.
    set.Record(bytes)._value = 4096 + 1023;
    set.Record(noScale)._value = 5;
    for (int i = 0; i < 5; i++) set.FrameReport(60); // the first five are skipped
    EXPECT_TRUE(log.Read().empty());
    set.FrameReport(1500); // capped at 999
    set.FrameReport(12.345f);
    set.Log().Close();
  }
  // Columns have no gap between them, so " NFree" and "frames" run together. The data lines end
  // one column early because the counter with scale 0 writes no value. Both lines show the same
  // values, so a report does not clear them.
  std::vector<std::string> expected = {
      "   fps  wset Alloc NFreeframesabcdef bytesnoscal",
      Separator,
      "999.00  WSET     1     1     7    -3     4",
      " 12.35  WSET     1     1     7    -3     4",
  };
  EXPECT_EQ(ReportLines(log.Read()), expected);
}

TEST(PerfCounters, HeaderReturnsAfterThirtyDataLines)
{
  TempLog log("header");
  PerfCounters set(10, 0);
  set.New("n", "g", 1);
  ASSERT_TRUE(set.Log().Open(log.path.c_str()));
  set.SetLogging(true);
  // Five skipped frames, then 33 that write a data line.
  for (int i = 0; i < 5 + 33; i++) set.FrameReport(1);
  // The five-frame skip does not start again: the very next report is written.
  set.Reset(); // header and separator again
  set.FrameReport(1);
  set.Log().Close();
  std::vector<std::string> lines = ReportLines(log.Read());
  std::vector<int> headers, separators;
  for (int i = 0; i < int(lines.size()); i++)
  {
    if (lines[i].compare(0, 6, "   fps") == 0) headers.push_back(i);
    if (lines[i] == Separator) separators.push_back(i);
  }
  // header, separator, 31 data lines, header, 2 data lines, then after the reset:
  // header, separator, data line
  EXPECT_EQ(headers, (std::vector<int>{0, 33, 36}));
  // The repeated header at 33 has no separator after it; only the first header and the one after
  // the reset do.
  EXPECT_EQ(separators, (std::vector<int>{1, 37}));
  EXPECT_EQ(lines.size(), 39u);
}

TEST(PerfCounters, ReportWithoutLoggingStillKeepsTheValues)
{
  PerfCounters set(10, 0);
  int a = set.New("a", "g", 1), b = set.New("b", "g", 1), hidden = set.New("h", "g", 1);
  // Cleared by hand, so that the report can be seen to set the flag again for a counter that has a
  // value and is not hidden.
  set.Record(a)._shown = 0;
  set.Record(b)._shown = 0;
  set.Record(hidden)._shown = 0;
  set.Record(hidden)._hidden = 1;
  set.Record(a)._value = 3;
  set.Record(a)._value2 = 4;
  set.Record(hidden)._value = 1;
  set.FrameReport(30);
  EXPECT_EQ(set.Record(a)._lastValue, 3);
  EXPECT_EQ(set.Record(a)._lastValue2, 4);
  EXPECT_EQ(set.Record(a)._shown, 1);
  EXPECT_EQ(set.Record(b)._shown, 0); // no value yet
  EXPECT_EQ(set.Record(hidden)._shown, 0);
  // Clears the current and last values but keeps the shown flag.
  set.Reset();
  EXPECT_EQ(set.Record(a)._value, 0);
  EXPECT_EQ(set.Record(a)._lastValue, 0);
  EXPECT_EQ(set.Record(a)._shown, 1);
}

TEST(PerfCounters, SamplesAreClampedToTheFrameAndDroppedWhenFull)
{
  // Room for two samples, so the third one below is dropped and the first two stay.
  PerfCounters set(10, 2);
  PerfCounter counter(set, "s", "*g");
  // Registers the counter now, giving it the index 0 that the samples are checked for.
  counter.Index();
  set.BeginFrame();
  int64_t start = set.FrameStart();
  // Begins 50 ticks before the frame, so the start becomes 0 and the duration 20, not 70.
  set.AddSample(start - 50, start + 20, RString("early"), counter);
  set.AddSample(start + 5, start + 9, RString(), counter);
  set.AddSample(start + 6, start + 7, RString("dropped"), counter);
  ASSERT_EQ(set.SampleCount(), 2);
  EXPECT_EQ(set.Sample(0)._start, 0);
  EXPECT_EQ(set.Sample(0)._duration, 20);
  EXPECT_STREQ(set.Sample(0)._name, "early");
  EXPECT_EQ(set.Sample(0)._counter, 0);
  EXPECT_EQ(set.Sample(1)._start, 5);
  EXPECT_EQ(set.Sample(1)._duration, 4);
  EXPECT_EQ(set.Sample(1)._threadId, MainThreadId());
  set.BeginFrame();
  EXPECT_EQ(set.SampleCount(), 0);
}

/// Restores the timed set's switches after a test.
struct TimedSetSwitches
{
  // Runs even when an ASSERT leaves the test early. Both switches go to false, not to saved
  // values, and BeginFrame() empties the sample buffer.
  ~TimedSetSwitches()
  {
    GPerfTimedCounters.SetTimeAllThreads(false);
    GPerfTimedCounters.SetTimingOff(false);
    GPerfTimedCounters.BeginFrame();
  }
};

TEST(PerfCounters, ScopesTimeStarredGroupsOnTheMainThreadOnly)
{
  TimedSetSwitches restore;
  static PerfCounter starred(GPerfTimedCounters, "scopeTestStar", "*test");
  static PerfCounter plain(GPerfTimedCounters, "scopeTestPlain", "test");
  auto activeOnOtherThread = [](PerfCounter &counter) {
    bool active = true;
    std::thread([&] {
      // Both the enabled check and the scope run on the new thread, since the result depends on
      // the calling thread.
      PerfScope scope(counter, counter.IsEnabled());
      active = scope.IsActive();
    }).join();
    return active;
  };
  struct Case
  {
    // By default only a starred group is timed, and only on the main thread. The allThreads switch
    // lifts both conditions, as the plain counter shows, while off stops even a starred group.
    bool allThreads, off;
    PerfCounter *counter;
    bool onMain, onOther;
  } cases[] = {
      {false, false, &starred, true, false},
      {false, false, &plain, false, false},
      {true, false, &plain, true, true},
      {false, true, &starred, false, false},
  };
  for (const Case &c : cases)
  {
    GPerfTimedCounters.SetTimeAllThreads(c.allThreads);
    GPerfTimedCounters.SetTimingOff(c.off);
    PerfScope scope(*c.counter, c.counter->IsEnabled());
    EXPECT_EQ(scope.IsActive(), c.onMain) << c.allThreads << c.off;
    EXPECT_EQ(activeOnOtherThread(*c.counter), c.onOther) << c.allThreads << c.off;
  }
}

TEST(PerfCounters, ScopeStoresItsSampleInTheTimedSet)
{
  TimedSetSwitches restore;
  static PerfCounter counter(GPerfTimedCounters, "scopeTestSample", "*test");
  // Empties the buffer, so the single sample counted below is the one from this scope.
  GPerfTimedCounters.BeginFrame();
  {
    // The inner block ends the scope before the samples are counted.
    PerfScope scope(counter, counter.IsEnabled());
    scope.SetName(RString("section"));
  }
  ASSERT_EQ(GPerfTimedCounters.SampleCount(), 1);
  const PerfSample &sample = GPerfTimedCounters.Sample(0);
  EXPECT_EQ(sample._counter, counter.Index());
  EXPECT_GE(sample._duration, 0);
  EXPECT_STREQ(sample._name, "section");
}

TEST(PerfCounters, TicksAndWorkingSetComeFromTheSystem)
{
  EXPECT_GT(GetPerfCounterScale(), 0);
  int64_t a = GetPerfCounter();
  // Filling 1 MiB touches its pages, and the vector is still alive when the working set is
  // compared with its size.
  std::vector<char> work(1 << 20, 1); // some work between two reads
  int64_t b = GetPerfCounter();
  EXPECT_GE(b, a);
  EXPECT_GT(GetWorkingSetSize(), uint64_t(work.size()));
}

} // namespace
