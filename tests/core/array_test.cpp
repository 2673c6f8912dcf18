/*
 * Pins down how the arrays manage storage: when capacity grows and by how much, when elements move
 * bytewise, and how the heap, inline and caller's block allocators take over from one another.
 * Many expected capacities come from one rule: the size needed, plus the larger of 32 and half the
 * old capacity, minus 1. Reference counts of a shared string reveal whether elements were copied,
 * moved or released. The last test covers lookup by key on top of the array.
 */
#include "Es/Containers/Array.hpp"
#include "Es/Containers/FindArrayKey.hpp"
#include "support/base/RefCount.hpp"
#include "support/base/RString.hpp"
#include "tests/common/MessageCapture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

// What may live in an array: plain data and the library's handles; not the standard
// containers, which may point into themselves.
static_assert(IsTriviallyRelocatable<int>);
static_assert(IsTriviallyRelocatable<const char *>);
static_assert(IsTriviallyRelocatable<RString>);
static_assert(IsTriviallyRelocatable<Ref<RefCount>>);
static_assert(IsTriviallyRelocatable<AutoArray<RString>>);
// The block belongs to the caller and stays put when the array object moves, so its address
// remains valid.
static_assert(IsTriviallyRelocatable<AutoArray<int, LocalStorageAlloc>>);
// Here the elements may lie inside the array object itself, so a bytewise move would leave the
// data pointer aimed at the old place.
static_assert(!IsTriviallyRelocatable<AutoArray<int, InlineStorageAlloc<4>>>);
static_assert(!IsTriviallyRelocatable<std::string>);
static_assert(!IsTriviallyRelocatable<std::vector<int>>);
static_assert(!IsTriviallyRelocatable<std::function<void()>>);

TEST(AutoArray, EmptyArrayHoldsNothing)
{
  AutoArray<int> a;
  EXPECT_EQ(a.Data(), nullptr);
  EXPECT_EQ(a.Size(), 0);
  EXPECT_EQ(a.MaxSize(), 0);
}

TEST(AutoArray, CapacitiesFollowTheGrowthRule)
{
  struct Step
  {
    const char *op;
    int n;
    int size;
    int capacity;
  };
  // The steps run on one array, so each capacity depends on the row before. Adding to 96 full
  // elements needs 97 and gives 97 + 48 - 1 = 144; adding to 5 gives 6 + 32 - 1 = 37. Realloc sets
  // the capacity exactly and cuts the size if needed, as from 101 to 5.
  const Step steps[] = {
    {"resize", 1, 1, 32},   {"resize", 33, 33, 64},  {"resize", 65, 65, 96},  {"resize", 96, 96, 96},
    {"add", 0, 97, 144},    {"resize", 10, 10, 144}, {"realloc", 100, 10, 100}, {"resize", 100, 100, 100},
    {"add", 0, 101, 150},   {"reserve", 20, 101, 150}, {"realloc", 5, 5, 5},   {"add", 0, 6, 37},
    {"clear", 0, 0, 0},     {"add", 0, 1, 32},
  };
  AutoArray<int> a;
  for (const Step &s : steps)
  {
    std::string op = s.op;
    if (op == "resize") a.Resize(s.n);
    else if (op == "add") a.Add(7);
    else if (op == "realloc") a.Realloc(s.n);
    else if (op == "reserve") a.Reserve(s.n, 160);
    else a.Clear();
    EXPECT_EQ(a.Size(), s.size) << op << " " << s.n;
    EXPECT_EQ(a.MaxSize(), s.capacity) << op << " " << s.n;
  }
}

TEST(AutoArray, CopiesTakeExactlyWhatTheyHold)
{
  AutoArray<int> src;
  for (int i = 0; i < 10; ++i) src.Add(i);
  AutoArray<int> a;
  a.Copy(src.Data(), src.Size());
  // The source grew by adding and has a capacity of 32; the copy takes only the 10 it needs.
  EXPECT_EQ(a.MaxSize(), 10);
  AutoArray<int> b(src);
  EXPECT_EQ(b.MaxSize(), 10);
  EXPECT_EQ(b[9], 9);
  AutoArray<int> moved(std::move(b));
  EXPECT_EQ(moved.Size(), 10);
  EXPECT_EQ(b.Data(), nullptr);
}

TEST(AutoArray, DeleteOutOfRangeIsReportedAndChangesNothing)
{
  AutoArray<int> a;
  for (int i = 0; i < 5; ++i) a.Add(i * 10);
  MessageCapture capture;
  // In order: a start at the size, a negative start, a range that runs past the end (4 + 2 > 5)
  // and a negative count.
  const int bad[][2] = {{5, 1}, {-1, 1}, {4, 2}, {0, -1}};
  for (const auto &b : bad) a.Delete(b[0], b[1]);
  ASSERT_EQ(capture.lines.size(), 4u);
  EXPECT_EQ(capture.lines[0].kind, "failure");
  // The text holds the line of the check in the header, so moving that check means changing this
  // number.
  EXPECT_EQ(capture.lines[0].text, "Es/Containers/Array.hpp(844) : Array index out of range");
  EXPECT_EQ(a.Size(), 5);
  a.Delete(1, 2);
  ASSERT_EQ(a.Size(), 3);
  EXPECT_EQ(a[0], 0);
  EXPECT_EQ(a[1], 30);
  EXPECT_EQ(a[2], 40);
  a.Insert(1, 5);
  // Index 4 equals the size after the first insertion, so this one appends.
  a.Insert(4, 50);
  EXPECT_EQ((std::vector<int>(a.begin(), a.end())), (std::vector<int>{0, 5, 30, 40, 50}));
}

TEST(AutoArray, StringsAreReleasedWhenRemovedAndStartEmptyWhenAdded)
{
  RString text("shared");
  AutoArray<RString> a;
  a.Resize(3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i].GetRef(), nullptr);
  for (int i = 0; i < 3; ++i) a[i] = text;
  // The local handle and the three elements make 4.
  EXPECT_EQ(text.RefCounter(), 4);
  a.Resize(1);
  EXPECT_EQ(text.RefCounter(), 2);
  a.Resize(40); // moves the survivor bytewise
  EXPECT_EQ(text.RefCounter(), 2);
  EXPECT_EQ(a[0].GetRef(), text.GetRef());
  EXPECT_EQ(a[39].GetRef(), nullptr);
  a.Delete(0);
  EXPECT_EQ(text.RefCounter(), 1);
  a.Clear();
  EXPECT_EQ(text.RefCounter(), 1);
}

TEST(AutoArray, AddingAnElementOfTheArrayItselfWhileItMoves)
{
  AutoArray<RString> a;
  a.Add(RString("first"));
  // Trims the capacity to the single element, so that the next Add has to move the storage its
  // argument refers to.
  a.Realloc(1);
  a.Add(a[0]); // the source moves with the storage
  EXPECT_STREQ(a[1], "first");
  EXPECT_EQ(a[1].GetRef(), a[0].GetRef());
  // There is spare capacity by now; here the source is shifted within the storage instead.
  a.Insert(0, a[1]);
  EXPECT_EQ(a.Size(), 3);
  EXPECT_EQ(a[0].GetRef(), a[2].GetRef());
}

/// Hands out 4 KB blocks for small requests and lets them grow in place up to that, as
/// a program's own memory manager might.
struct GrowInPlace : MemFunctions
{
  int asked = 0;
  void *Alloc(size_t size) override { return MemFunctions::Alloc(size < 4096 ? 4096 : size); }
  int ResizeInPlace(void *, size_t size) override
  {
    ++asked;
    return size <= 4096 ? 1 : 0;
  }
};

TEST(AutoArray, ReallocOffersResizingInPlaceFirst)
{
  GrowInPlace grow;
  MemFunctions *saved = CurrentMemFunctions;
  CurrentMemFunctions = &grow;
  {
    // The inner block ends the array's life while its memory manager is still installed.
    AutoArray<int> a;
    a.Resize(10);
    int *data = a.Data();
    EXPECT_EQ(a.MaxSize(), 41);
    a.Resize(50);
    EXPECT_EQ(a.Data(), data);
    EXPECT_EQ(a.MaxSize(), 81);
    a.Resize(2000); // 8 KB: no longer in place
    EXPECT_NE(a.Data(), data);
    // The first allocation has nothing to resize; only the growth to 50 and to 2000 asks.
    EXPECT_EQ(grow.asked, 2);
  }
  CurrentMemFunctions = saved;
}

TEST(InlineStorageAlloc, MovesToTheHeapAndBack)
{
  AutoArray<int, InlineStorageAlloc<64>> a;
  a.Add(0);
  EXPECT_EQ(a.MaxSize(), 64);
  EXPECT_TRUE(a.GetAllocator().IsInlineUsed());
  for (int i = 1; i < 64; ++i) a.Add(i);
  EXPECT_EQ(a.MaxSize(), 64);
  a.Add(64); // the 65th
  EXPECT_EQ(a.MaxSize(), 96);
  EXPECT_FALSE(a.GetAllocator().IsInlineUsed());
  // 40 elements fit the inline storage again, and its whole 64 become the capacity.
  a.Realloc(40);
  EXPECT_EQ(a.MaxSize(), 64);
  EXPECT_TRUE(a.GetAllocator().IsInlineUsed());
  ASSERT_EQ(a.Size(), 40);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(a[i], i);
  a.Realloc(30); // shrinks in place on the inline storage
  EXPECT_EQ(a.MaxSize(), 30);
  a.Resize(31); // grows by half the capacity, at least 1
  EXPECT_EQ(a.MaxSize(), 45);
  // Resize added this element, so it gets its value here before the copy is checked.
  a[30] = 30;
  AutoArray<int, InlineStorageAlloc<64>> copy(a);
  EXPECT_TRUE(copy.GetAllocator().IsInlineUsed());
  EXPECT_EQ(copy.MaxSize(), 64);
  EXPECT_EQ(copy[30], 30);
  a.Clear();
  EXPECT_FALSE(a.GetAllocator().IsInlineUsed());
}

TEST(LocalStorageAlloc, UsesTheCallersBlockWhileItFits)
{
  alignas(8) char block[2048];
  MessageCapture capture;
  {
    AutoArray<short, LocalStorageAlloc> a(block, sizeof(block));
    a.Realloc(1024);
    EXPECT_EQ(static_cast<void *>(a.Data()), static_cast<void *>(block));
    EXPECT_EQ(a.MaxSize(), 1024);
    // The sign tells who holds the block: negative while the array uses it, positive when it is
    // free, as after the growth below.
    EXPECT_EQ(a.GetAllocator().GetSize(), -2048);
    a.Resize(1024);
    for (int i = 0; i < 1024; ++i) a[i] = short(i);
    a.Resize(1500);
    // 1500 + 1024 / 2 - 1 = 2011.
    EXPECT_EQ(a.MaxSize(), 2011);
    EXPECT_NE(static_cast<void *>(a.Data()), static_cast<void *>(block));
    EXPECT_EQ(a.GetAllocator().GetSize(), 2048);
    EXPECT_EQ(a[1023], 1023);
    a.Clear();
    a.Add(1); // back in the block, whole block as capacity
    EXPECT_EQ(a.MaxSize(), 1024);
    AutoArray<short, LocalStorageAlloc> moved(std::move(a));
    EXPECT_EQ(static_cast<void *>(moved.Data()), static_cast<void *>(block));
    EXPECT_EQ(moved.GetAllocator().GetSize(), -2048);
  }
  // Neither the moves between block and heap nor the destructors reported anything.
  EXPECT_TRUE(capture.lines.empty()) << capture.Joined();
}

struct Named
{
  int id;
  const char *name;
};

// Tells FindArrayKey how to get the key from an element and compare two keys; the name takes no
// part.
struct NamedById
{
  using KeyType = int;
  static bool IsEqual(int a, int b) { return a == b; }
  static int GetKey(const Named &item) { return item.id; }
};

TEST(FindArrayKey, LooksElementsUpByKey)
{
  FindArrayKey<Named, NamedById> a;
  EXPECT_EQ(a.AddUnique({3, "three"}), 0);
  EXPECT_EQ(a.AddUnique({5, "five"}), 1);
  // The key 3 is already there, so the index of the existing element comes back and the size stays
  // 2.
  EXPECT_EQ(a.AddUnique({3, "again"}), 0);
  EXPECT_EQ(a.Size(), 2);
  EXPECT_EQ(a.FindKey(5), 1);
  EXPECT_EQ(a.FindKey(4), -1);
  EXPECT_TRUE(a.DeleteKey(3));
  EXPECT_FALSE(a.DeleteKey(3));
  EXPECT_STREQ(a[0].name, "five");

  // Without traits of its own, the pointer serves as its own key.
  FindArrayKey<const void *> pointers;
  pointers.Add(&a);
  EXPECT_EQ(pointers.FindKey(&a), 0);
}

} // namespace
