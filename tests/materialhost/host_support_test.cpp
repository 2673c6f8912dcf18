// The string table's cache, the thread-local slot, the timed lock and the scan of
// material files for the files they name.

#include "materialhost/HostLimits.hpp"
#include "materialhost/MaterialReferences.hpp"
#include "materialhost/StringRes.hpp"
#include "materialhost/ThreadLocalSlot.hpp"
#include "materialhost/TimedLock.hpp"

#include "common/TempFolder.hpp"
#include "support/files/Pathname.hpp"
#include "support/platform/Platform.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{

/// Records the buffer size of every load.
class CountingLoader : public IStringLoader
{
public:
  // Held by reference, so the wrapped loader must outlive this object.
  IStringLoader &inner;
  std::vector<int> sizes;
  explicit CountingLoader(IStringLoader &loader) : inner(loader) {}
  int Load(int id, char *buffer, int size) override
  {
    // Noted before the inner call, so a load that finds nothing is counted too.
    sizes.push_back(size);
    return inner.Load(id, buffer, size);
  }
};

/// Fills every buffer it gets, as a broken loader would.
class FillingLoader : public IStringLoader
{
public:
  std::vector<int> sizes;
  int Load(int, char *buffer, int size) override
  {
    sizes.push_back(size);
    // A return of size - 1 is also what a text cut at the buffer gives, so the caller has to
    // assume there is more and try a larger buffer.
    memset(buffer, 'x', size_t(size - 1));
    buffer[size - 1] = 0;
    return size - 1;
  }
};

TEST(StringRes, LoadsOnceAndRetriesCutTexts)
{
  // The lengths sit around the 256-byte first buffer: 254 characters and the terminator leave one
  // byte spare, 255 fill it exactly and look the same as a cut text, and 600 need two doublings.
  const std::string s254(254, 'a'), s255(255, 'b'), s600(600, 'c');
  // The rows point into the strings above, which must stay alive and unchanged while the rows are
  // read.
  const TableStringLoader::Row rows[] = {
      {106, "Unable to load MAT.DLL."}, {1, s254.c_str()}, {2, s255.c_str()}, {3, s600.c_str()}, {4, ""}};
  TableStringLoader table(rows, 5);
  struct Case
  {
    int id;
    const std::string text;
    std::vector<int> sizes;
  } cases[] = {
      {106, "Unable to load MAT.DLL.", {256}},
      {1, s254, {256}},
      {2, s255, {256, 512}}, // 255 characters fill the first buffer: one retry
      {3, s600, {256, 512, 1024}},
      {4, "", {256}},
      {77, "", {256}}, // no such string: the empty text, cached too
  };
  for (const Case &c : cases)
  {
    // A fresh loader and cache for each case, so that sizes holds the loads of this id alone.
    CountingLoader loader(table);
    CStringRes strings(&loader);
    const char *first = strings.Get(c.id);
    EXPECT_EQ(std::string(first), c.text) << c.id;
    // Both sides are char pointers, so this compares addresses and not text. The sizes are checked
    // after it, so a second load would show there as an extra entry.
    EXPECT_EQ(strings.Get(c.id), first) << c.id << ": the same pointer";
    EXPECT_EQ(loader.sizes, c.sizes) << c.id;
  }
  // Without a loader the answer is still a string; a null pointer would fail the comparison with
  // "".
  CStringRes none;
  EXPECT_STREQ(none.Get(106), "");
}

TEST(StringRes, ABrokenLoaderStopsAtTheLargestBuffer)
{
  FillingLoader loader;
  CStringRes strings(&loader);
  // At the limit the cut text is accepted as it is, one character short of the buffer to leave
  // room for the terminator.
  EXPECT_EQ(strlen(strings.Get(5)), size_t(HostLimits::StringResMaxBuffer - 1));
  EXPECT_EQ(loader.sizes.back(), HostLimits::StringResMaxBuffer);
  EXPECT_EQ(loader.sizes.size(), 10u); // 256 to 131072
}

TEST(StringRes, ManyIdsStayCached)
{
  const TableStringLoader::Row rows[] = {{1, "one"}};
  TableStringLoader table(rows, 1);
  CountingLoader loader(table);
  CStringRes strings(&loader);
  std::vector<const char *> first;
  // 7919 shares no factor with 1000, so the 500 ids are all different and come in scattered order:
  // 0, 919, 838, 757 and so on.
  for (int id = 0; id < 500; id++) first.push_back(strings.Get(id * 7919 % 1000));
  // Callers keep these pointers, so later additions to the cache must not change what an earlier
  // id returns.
  for (int id = 0; id < 500; id++) EXPECT_EQ(strings.Get(id * 7919 % 1000), first[size_t(id)]);
  EXPECT_EQ(loader.sizes.size(), 500u);
}

TEST(ThreadLocalSlot, EachThreadHasItsOwnValue)
{
  ThreadLocalSlot slot;
  int mine = 1, theirs = 2;
  slot.SetValue(&mine);
  // Both start with the value the test does not expect, so that passing proves the thread wrote
  // them.
  void *seen = &mine, *seenAfter = nullptr;
  std::thread other([&] {
    seen = slot.GetValue();
    slot.SetValue(&theirs);
    seenAfter = slot.GetValue();
  });
  // The join makes the thread's writes to seen and seenAfter visible here; reading them earlier
  // would be a race.
  other.join();
  EXPECT_EQ(seen, nullptr);
  EXPECT_EQ(seenAfter, &theirs);
  EXPECT_EQ(slot.GetValue(), &mine);
}

TEST(TimedLock, ZeroFailsAtOnceAndMinusOneWaitsForTheOwner)
{
  // Zero means free; a taken lock holds the id of its owner's thread.
  uint32_t word = 0;
  ASSERT_TRUE(TryLockFor(word, 0));
  EXPECT_EQ(word, Platform::CurrentThreadId());

  // Starts as true, so only a refused attempt can turn it to false.
  bool zero = true;
  std::thread([&] { zero = TryLockFor(word, 0); }).join();
  EXPECT_FALSE(zero);

  std::atomic<bool> started = false;
  uint32_t taker = 0;
  bool taken = false;
  std::thread waiter([&] {
    started = true;
    taken = TryLockFor(word, -1);
    taker = Platform::CurrentThreadId();
  });
  while (!started) std::this_thread::yield();
  // Started is set just before the lock call, so the pause gives the waiter time to begin waiting.
  // If it is slower still, it finds the word free and the test passes all the same.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The word is cleared before the wake; a waiter woken first could find it still owned and go
  // back to waiting. The store is atomic because the other thread uses the same plain integer.
  std::atomic_ref<uint32_t>(word).store(0);
  WakeWaiters();
  waiter.join();
  EXPECT_TRUE(taken);
  EXPECT_EQ(word, taker);
}

TEST(TimedLock, TwoThreadsTradingNeverStall)
{
  uint32_t word = 0;
  // Deliberately not atomic: only the lock protects it, so two owners at once could lose an
  // increment and leave the total below 4000.
  int counter = 0;
  constexpr int Rounds = 2000;
  auto work = [&] {
    for (int i = 0; i < Rounds; i++)
    {
      // A failed assertion returns from this lambda only; the other thread carries on with its
      // rounds.
      ASSERT_TRUE(TryLockFor(word, -1));
      counter++;
      std::atomic_ref<uint32_t>(word).store(0);
      // With no time limit on the waits, a lost wake-up shows as a hang here and not as a failed
      // check.
      WakeWaiters();
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(counter, 2 * Rounds);
  EXPECT_EQ(word, 0u);
}

TEST(MaterialReferences, QuotedNamesWithKnownExtensions)
{
  TempFolder dir;
  dir.Write("m.kgmat",
            "class Stage1 { texture=\"a.vta\"; other=\"B.VTA\"; };\r\n"
            "later=\"A.vta\";\n"              // already there, in another case
            "surface=\"data\\ground.ZqSurf\";\n" // kept
            "picture=\"p.png\";\n"            // not a known extension
            "cut=\"c.tga\n"                   // a quote that a line end closes
            "\"x.vtc\" \"sub.dir\\y.kgmat\" \"noext\" \"dir.vta\\f\" \"z.vtc");
  MaterialNameSet names;
  // Collecting adds to the set, so a name already in it must survive.
  names.Add(RString("held.TGA"));
  CollectMaterialReferences(dir.Path("m.kgmat").c_str(), names);
  std::vector<std::string> got;
  BTreeIterator<RString, CompareTextNoCase> walk(names);
  while (const RString *name = walk.Next()) got.push_back(name->Data());
  // The walk goes in order without regard to case. "A.vta" is dropped as equal to "a.vta", and
  // "dir.vta\f" because its dot belongs to the folder and not to the file name.
  const std::vector<std::string> expected = {"a.vta", "B.VTA",        "c.tga",        "data\\ground.ZqSurf",
                                             "held.TGA", "sub.dir\\y.kgmat", "x.vtc", "z.vtc"};
  EXPECT_EQ(got, expected);

  // Random bytes with quotes and line ends among them: only names of the known kinds,
  // each once.
  std::string noise = TempFolder::RandomBytes(20000, 7);
  // Every 13th byte becomes a line end when its index divides by 3 and a quote otherwise: 0 is a
  // line end, 13 and 26 are quotes, 39 is a line end again.
  for (size_t i = 0; i < noise.size(); i += 13) noise[i] = i % 3 ? '"' : '\n';
  // Puts an extension and its closing quote into the noise, as random bytes alone would hardly
  // ever form a known name. Five bytes replace five, so the length stays the same.
  for (size_t i = 5; i + 6 < noise.size(); i += 211) noise.replace(i, 5, ".vta\"");
  dir.Write("noise.kgmat", noise);
  MaterialNameSet found;
  CollectMaterialReferences(dir.Path("noise.kgmat").c_str(), found);
  EXPECT_GT(found.Count(), 0);
  BTreeIterator<RString, CompareTextNoCase> each(found);
  while (const RString *name = each.Next())
    EXPECT_EQ(MapClassTraitsNoCase<RString>::CmpKey(GetFileExtension(name->Data()), ".vta"), 0) << name->Data();

  MaterialNameSet none;
  // A file that cannot be opened adds nothing.
  CollectMaterialReferences(dir.Path("missing.kgmat").c_str(), none);
  EXPECT_EQ(none.Count(), 0);
}

} // namespace
