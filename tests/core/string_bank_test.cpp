#include "support/base/EarlyInit.hpp"
#include "support/text/StringBank.hpp"
#include "support/platform/Platform.hpp"
#include "tests/common/MessageCapture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace
{

bool InBank(const char *text)
{
  return TheRStringBank.NotNull(TheRStringBank.Find(text));
}

TEST(RStringB, EqualTextsShareOneBlock)
{
  RStringB fromText("abc");
  RStringB fromRString(RString("abc"));
  EXPECT_EQ(fromText.GetRef(), fromRString.GetRef());
  EXPECT_EQ(fromText.RefCounter(), 3); // two handles and the bank
  EXPECT_EQ(TheRStringBank.Find("abc").GetRef(), fromText.GetRef());
  EXPECT_STREQ(fromText, "abc");
  EXPECT_EQ(fromText.GetLength(), 3);
  EXPECT_TRUE(fromText == fromRString);
  EXPECT_TRUE(fromText == "abc");
  EXPECT_TRUE(fromText != RString("abd"));
  RString plain = fromText;
  EXPECT_EQ(plain.GetRef(), fromText.GetRef());
}

TEST(RStringB, TheLastHandleTakesTheTextOutOfTheBank)
{
  {
    RStringB a("only here");
    RStringB b(a);
    EXPECT_EQ(a.RefCounter(), 3);
    b = RStringB();
    EXPECT_TRUE(InBank("only here"));
  }
  EXPECT_FALSE(InBank("only here"));
  RStringB again("only here");
  EXPECT_EQ(again.RefCounter(), 2);
  // assignment lets go of the old text the same way
  again = "something else";
  EXPECT_FALSE(InBank("only here"));
  EXPECT_TRUE(InBank("something else"));
  again = RString("something else"); // the same text: kept
  EXPECT_TRUE(InBank("something else"));
  again = again;
  EXPECT_EQ(again.RefCounter(), 2);
  again.Free();
  EXPECT_FALSE(InBank("something else"));
}

TEST(RStringB, AHandleThatIsNotTheLastKeepsTheText)
{
  RString plain;
  {
    RStringB b("shared with a plain text");
    plain = b;
  }
  // the plain copy keeps it in the bank
  EXPECT_TRUE(InBank("shared with a plain text"));
  EXPECT_EQ(plain.RefCounter(), 2);
  TheRStringBank.Remove("shared with a plain text");
}

TEST(RStringB, EmptyTextsAreNullHandles)
{
  int before = TheRStringBank.NItems();
  RStringB empty(""), null(static_cast<const char *>(nullptr)), fromEmpty{RString()};
  EXPECT_EQ(empty.GetRef(), nullptr);
  EXPECT_EQ(null.GetRef(), nullptr);
  EXPECT_EQ(fromEmpty.GetRef(), nullptr);
  EXPECT_STREQ(empty, "");
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(TheRStringBank.NItems(), before);
}

TEST(RStringB, ArraysOfInternedTexts)
{
  AutoArray<RStringB> names;
  names.Resize(2);
  EXPECT_EQ(names[1].GetRef(), nullptr);
  names[0] = "first name";
  names[1] = "second name";
  names.Resize(40); // moves the handles bytewise
  EXPECT_STREQ(names[1], "second name");
  names.Resize(1);
  EXPECT_FALSE(InBank("second name"));
  EXPECT_TRUE(InBank("first name"));
  names.Clear();
  EXPECT_FALSE(InBank("first name"));
}

TEST(RStringBCI, NameAndNAMEAreOneEntry)
{
  int before = TheRStringBankCI.NItems();
  RStringBCI a("Name");
  RStringBCI b("NAME");
  EXPECT_EQ(a.GetRef(), b.GetRef());
  EXPECT_STREQ(b, "Name");
  EXPECT_EQ(TheRStringBankCI.NItems(), before + 1);
  a.Free();
  b.Free();
  EXPECT_EQ(TheRStringBankCI.NItems(), before);
}

// The largest bucket of a bank that holds the texts, each "v" and 12 blocks, block0 or
// block1 (the binary digits of its number).
template <class Bank>
int LargestBucket(Bank &bank, const char *block0, const char *block1)
{
  for (int i = 0; i < 4096; i++)
  {
    std::string text = "v";
    for (int bit = 0; bit < 12; bit++) text += (i >> bit & 1) ? block1 : block0;
    bank.Insert(RString(text.c_str()));
  }
  EXPECT_EQ(bank.NItems(), 4096);
  int largest = 0;
  for (int b = 0; b < bank.NTables(); b++) largest = std::max(largest, bank.GetTable(b).Size());
  bank.Clear(true);
  return largest;
}

TEST(RStringBank, TextsBuiltToCollideSpreadOverTheBuckets)
{
  // "az" and "c8" add the same under h = h * 33 + byte; the case variants of one text
  // hash alike under a hash that folds case. 255 buckets hold the 4,096 texts: about 16
  // a bucket.
  RStringBank bank;
  EXPECT_LE(LargestBucket(bank, "az", "c8"), 48);
  EXPECT_LE(LargestBucket(bank, "az", "AZ"), 48);
  RStringBankCI folding;
  EXPECT_LE(LargestBucket(folding, "az", "c8"), 48);
}

TEST(RStringBank, InsertingAPresentTextKeepsTheStoredBlock)
{
  RStringBank bank;
  RString first("text");
  RString second("text");
  int bucket = bank.Insert(first);
  EXPECT_EQ(bank.Insert(second), bucket);
  EXPECT_EQ(bank.Find("text").GetRef(), first.GetRef());
  EXPECT_EQ(first.RefCounter(), 2);
  EXPECT_EQ(second.RefCounter(), 1);
  EXPECT_EQ(bank.NItems(), 1);

  // the global bank: a handle on the stored block still takes the text out with it
  {
    RStringB handle("inserted twice");
    TheRStringBank.Insert(RString("inserted twice"));
    EXPECT_EQ(TheRStringBank.Find("inserted twice").GetRef(), handle.GetRef());
  }
  EXPECT_FALSE(InBank("inserted twice"));
}

TEST(RStringBank, AHandleOnABlockThatLeftTheBankLeavesTheNewBlockThere)
{
  RStringB old("replaced text");
  RString plain = old;
  TheRStringBank.Remove("replaced text"); // the block leaves the bank; old and plain hold it
  RStringB current("replaced text");
  EXPECT_NE(current.GetRef(), old.GetRef());
  old.Free(); // count 2 again, but not the bank's block
  EXPECT_EQ(TheRStringBank.Find("replaced text").GetRef(), current.GetRef());
  current.Free();
  EXPECT_FALSE(InBank("replaced text"));
}

TEST(RStringBank, TableGrowsAndEmptiesLikeANameMap)
{
  RStringBank bank;
  for (int i = 0; i < 240; ++i) bank.FindOrAdd(("text" + std::to_string(i)).c_str());
  EXPECT_EQ(bank.NTables(), 15);
  bank.FindOrAdd("text240");
  EXPECT_EQ(bank.NTables(), 31);
  for (int i = 0; i <= 240; ++i)
  {
    std::string text = "text" + std::to_string(i);
    ASSERT_STREQ(bank.Find(text.c_str()), text.c_str());
  }
  // a callback that empties the bank as it walks
  int calls = 0;
  bank.ForEach([&](RString &entry, auto *b, void *) {
    ++calls;
    RString text = entry;
    b->Remove(text);
  });
  EXPECT_EQ(calls, 241);
  EXPECT_EQ(bank.NItems(), 0);
  EXPECT_FALSE(bank.HasTable());
  EXPECT_EQ(bank.NTables(), 15);
}

TEST(RStringBank, DestructionReportsTextsStillHeld)
{
  MessageCapture capture;
  RString held;
  {
    RStringBank bank;
    held = bank.FindOrAdd("held");
    bank.FindOrAdd("not held");
  }
  EXPECT_EQ(capture.Joined(), "RStringBank destruct\nError: String held late release (2)\n");
  EXPECT_EQ(held.RefCounter(), 1);

  // Several texts come in byte order, whatever buckets the hash's key gave them.
  capture.lines.clear();
  std::vector<RString> several;
  {
    RStringBank bank;
    for (const char *text : {"m", "b", "Z", "a", "zz", "c", "_"}) several.push_back(bank.FindOrAdd(text));
  }
  EXPECT_EQ(capture.Joined(), "RStringBank destruct\nError: String Z late release (2)\nError: String _ late release "
                              "(2)\nError: String a late release (2)\nError: String b late release (2)\nError: "
                              "String c late release (2)\nError: String m late release (2)\nError: String zz late "
                              "release (2)\n");

  // With no text held the report has nothing to say, not even its heading.
  capture.lines.clear();
  {
    RStringBank bank;
    bank.FindOrAdd("not held");
    RString released = bank.FindOrAdd("released");
  }
  {
    RStringBank empty;
  }
  EXPECT_EQ(capture.Joined(), "");
}

#if !defined(_WIN32)
} // namespace

// An early global of another unit: it goes before the banks at exit, so its text is
// not reported.
LIB_EARLY_INIT RStringB TheEarlyInternedText("early interned text");

namespace
{

// Windows' debugger output cannot be read back by the test; on POSIX it is standard
// error, which the death test collects from the child.
TEST(RStringBankDeathTest, LateReleaseIsReportedAtExit)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
    {
      alignas(RString) static unsigned char keep[sizeof(RString)];
      {
        RStringB interned("leaked text");
        new (keep) RString(interned.GetRString()); // never destroyed
      }
      exit(0);
    },
    testing::ExitedWithCode(0),
    "^RStringBank destruct\nError: String leaked text late release \\(2\\)\n$");
}
#endif

TEST(StringBankLock, NestsOnOneThreadAndIgnoresOtherThreadsLeaving)
{
  RecursiveLock lock;
  EXPECT_TRUE(lock.Enter());
  EXPECT_TRUE(lock.Enter());
  EXPECT_EQ(lock.GetRecursion(), 2);
  std::thread other([&] { lock.Leave(); });
  other.join();
  EXPECT_EQ(lock.GetOwner(), Platform::CurrentThreadId());
  EXPECT_EQ(lock.GetRecursion(), 2);
  lock.Leave();
  EXPECT_EQ(lock.GetOwner(), Platform::CurrentThreadId());
  lock.Leave();
  EXPECT_EQ(lock.GetOwner(), 0u);
  lock.Leave(); // not owned: nothing
  EXPECT_EQ(lock.GetOwner(), 0u);
}

TEST(StringBankLock, TwoThreadsUseTheBankInTurns)
{
  static const char *const names[] = {"lock a", "lock b", "lock c", "lock d"};
  std::atomic<int> inside{0};
  std::atomic<bool> overlap{false};
  auto work = [&](int offset) {
    for (int i = 0; i < 3000; ++i)
    {
      LockStringBank();
      LockStringBank();
      if (inside.fetch_add(1) != 0) overlap = true;
      RStringB held = RStringB::LockedFromText(names[(i + offset) % 4]);
      inside.fetch_sub(1);
      UnlockStringBank();
      RStringB copy = RStringB::LockedCopy(held);
      copy.LockedAssignText(names[(i + offset + 1) % 4]);
      held.LockedAssign(copy);
      copy.LockedAssignRString(RString(names[(i + offset + 2) % 4]));
      copy.LockedRelease();
      held.LockedRelease();
      UnlockStringBank();
    }
  };
  std::thread first(work, 0), second(work, 1);
  first.join();
  second.join();
  EXPECT_FALSE(overlap);
  EXPECT_EQ(TheStringBankLock.GetOwner(), 0u);
  for (const char *name : names) EXPECT_FALSE(InBank(name)) << name;
}

/// A lock whose waits give up after a few seconds, so that a lost wake-up shows as a
/// counted time-out instead of a hang.
class TimedWaitLock : public RecursiveLock
{
public:
  std::atomic<int> timeouts{0};

protected:
  Platform::WaitResult WaitForEvent(Platform::EventHandle event) override
  {
    Platform::WaitResult result = Platform::WaitEvent(event, 5000);
    if (result == Platform::WaitResult::TimedOut) ++timeouts;
    return result;
  }
};

TEST(StringBankLock, NoWakeUpIsLostUnderContention)
{
  TimedWaitLock lock;
  MessageCapture capture;
  int shared = 0;
  auto work = [&] {
    for (int i = 0; i < 20000; ++i)
    {
      lock.Enter();
      int seen = shared;
      if (i % 64 == 0) std::this_thread::yield(); // let the other thread start waiting
      shared = seen + 1;
      lock.Leave();
    }
  };
  std::thread first(work), second(work);
  first.join();
  second.join();
  EXPECT_EQ(shared, 40000);
  EXPECT_EQ(lock.timeouts, 0);
  EXPECT_TRUE(capture.lines.empty()) << capture.Joined();
}

/// A lock whose every wait fails.
class FailingWaitLock : public RecursiveLock
{
public:
  std::atomic<int> waits{0};

protected:
  Platform::WaitResult WaitForEvent(Platform::EventHandle) override
  {
    ++waits;
    return Platform::WaitResult::Failed;
  }
};

TEST(StringBankLock, AFailedWaitIsReportedAndTheLockIsStillTaken)
{
  FailingWaitLock lock;
  MessageCapture capture;
  lock.Enter();
  std::atomic<bool> entered{false};
  bool result = true;
  bool owned = false;
  std::thread other([&] {
    result = lock.Enter();
    owned = lock.GetOwner() == Platform::CurrentThreadId();
    entered = true;
    lock.Leave();
  });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (lock.waits == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_FALSE(entered);
  lock.Leave();
  other.join();
  EXPECT_FALSE(result);
  EXPECT_TRUE(owned);
  EXPECT_EQ(lock.GetOwner(), 0u);
  ASSERT_EQ(capture.lines.size(), 1u);
  EXPECT_EQ(capture.lines[0].kind, "error");
  EXPECT_EQ(capture.lines[0].text, "Waiting for a lock failed (wait error): going on waiting without the event");
}

} // namespace
