/*
 * Checks the replaceable allocator object, the owning byte buffer and the list of memory holders
 * that release memory on request. Small derived classes override single methods, so the tests can
 * see which calls the base classes make and when their loops stop. The list of holders is shared
 * by the whole process: the list test asserts that it is empty at the start, so holders registered
 * elsewhere must be destroyed before it runs.
 */
#include "Es/Containers/Array.hpp"
#include "Es/Memory/FreeOnDemand.hpp"
#include "Es/Memory/MemFunctions.hpp"
#include "Es/Memory/TempBuffer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Allocation failures must come back as null for the out-of-memory test below, not stop
// the sanitizer build on its own.
extern "C" const char *__asan_default_options()
{
  return "allocator_may_return_null=1";
}

namespace
{

TEST(MemFunctions, DefaultSlots)
{
  MemFunctions &mem = DefaultMemFunctions();
  EXPECT_EQ(CurrentMemFunctions, &mem);
  void *block = mem.Alloc(100);
  ASSERT_NE(block, nullptr);
  // Shrinking is refused as well as growing: both answer 0 and leave the block usable. A new size
  // therefore goes through Realloc, whose result replaces the old pointer.
  EXPECT_EQ(mem.ResizeInPlace(block, 50), 0);
  EXPECT_EQ(mem.ResizeInPlace(block, 1000), 0);
  block = mem.Realloc(block, 200);
  mem.Free(block);
  mem.FreeAt(mem.AllocAt(10, "x.cpp", 1), "x.cpp", 2);
  mem.FreeEx(mem.AllocEx(10, 7), 7);
  EXPECT_EQ(mem.GetPageSize(), 4096);
  EXPECT_EQ(mem.QueryA(), 0);
  EXPECT_EQ(mem.QueryC(), 0);
  EXPECT_EQ(mem.FlagA(), 1);
  EXPECT_TRUE(mem.FlagC());
  EXPECT_FALSE(mem.FlagD());
}

TEST(MemFunctions, QueryCFollowsAnOverriddenQueryB)
{
  struct Mine : MemFunctions
  {
    int QueryB() override { return 77; }
  } mine;
  // Calling through the base reference shows that the base QueryC asks the virtual QueryB: 77
  // here, 0 with the default object.
  MemFunctions &table = mine;
  EXPECT_EQ(table.QueryC(), 77);
}

/// Answers every request with null, as an exhausted heap would.
struct NoMemory : MemFunctions
{
  void *Alloc(size_t) override { return nullptr; }
};

TEST(MemFunctionsDeathTest, AllocationFailureEndsTheProgramWithAClearMessage)
{
  // The threadsafe style starts the test program anew for each child, and the null allocator is
  // installed in that child only, so the parent keeps its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // through an installed object that returns null
  EXPECT_EXIT(
    {
      static NoMemory none;
      CurrentMemFunctions = &none;
      AutoArray<int> a;
      a.Add(1);
    },
    testing::ExitedWithCode(3), "Out of memory \\(128 bytes\\)");
  // through the default object over an exhausted heap
  EXPECT_EXIT(DefaultMemFunctions().Alloc(SIZE_MAX / 2), testing::ExitedWithCode(3), "Out of memory");
}

TEST(TempBuffer, OwnsItsBytes)
{
  TempBuffer buf(64);
  ASSERT_NE(buf.Data(), nullptr);
  EXPECT_EQ(buf.Size(), 64);
  // Touches the last valid index, so a buffer one byte short would show under a sanitizer.
  buf.Data()[63] = 'x';
  TempBuffer none(0);
  EXPECT_EQ(none.Data(), nullptr);
  EXPECT_EQ(none.Size(), 0);
}

/// A holder that releases the amounts of a script, one per FreeOneItem call.
class ScriptedHolder : public MemoryFreeOnDemandHelper
{
public:
  explicit ScriptedHolder(float priority, std::vector<size_t> amounts = {})
    : _priority(priority), _amounts(std::move(amounts))
  {
  }
  int calls = 0;

  size_t FreeOneItem() override
  {
    // Past the end of the script the answer is 0, which means nothing is left. That empty call is
    // counted too.
    size_t r = calls < int(_amounts.size()) ? _amounts[size_t(calls)] : 0;
    ++calls;
    return r;
  }
  float GetPriority() const override { return _priority; }
  RString GetDebugName() const override { return "scripted"; }
  size_t GetMemoryControlled() const override { return 0; }

private:
  float _priority;
  std::vector<size_t> _amounts;
};

TEST(FreeOnDemand, HelperFreesUntilTheAmountIsReached)
{
  struct Case
  {
    std::vector<size_t> amounts;
    size_t ask;
    size_t result;
    int calls;
  };
  // The sum is tested after each item, so the result may exceed the request: 40 + 40 + 40 = 120
  // for 100. A 0 ends the loop even if the script has more, as in the second row.
  const Case cases[] = {
    {{40, 40, 40, 0}, 100, 120, 3},
    {{0, 40}, 100, 0, 1},
    {{40, 40, 0}, 100, 80, 3},   // runs dry before the amount
    {{40, 40, 40, 40, 0}, ~size_t(0), 160, 5},
  };
  for (const Case &c : cases)
  {
    ScriptedHolder h(0.5f, c.amounts);
    EXPECT_EQ(h.Free(c.ask), c.result) << c.ask;
    EXPECT_EQ(h.calls, c.calls) << c.ask;
  }
  ScriptedHolder all(0.5f, {10, 20, 30, 0});
  EXPECT_EQ(all.FreeAll(), 60u);
  EXPECT_EQ(all.calls, 4);
}

std::vector<IMemoryFreeOnDemand *> Registered()
{
  std::vector<IMemoryFreeOnDemand *> list;
  for (IMemoryFreeOnDemand *h = FirstFreeOnDemand(); h; h = NextFreeOnDemand(h)) list.push_back(h);
  return list;
}

TEST(FreeOnDemand, ListKeepsPriorityOrderAndHoldersLeaveWhenDestroyed)
{
  ASSERT_TRUE(Registered().empty());
  {
    ScriptedHolder high(0.5f), lowFirst(0.2f), unlisted(0.1f);
    auto *lowSecond = new ScriptedHolder(0.2f);
    RegisterFreeOnDemand(&high);
    RegisterFreeOnDemand(&lowFirst);
    RegisterFreeOnDemand(lowSecond);
    // Lower priorities come first, and the two holders of 0.2 keep the order in which they were
    // registered.
    EXPECT_EQ(Registered(), (std::vector<IMemoryFreeOnDemand *>{&lowFirst, lowSecond, &high}));
    // Destroying a holder from the middle must join its neighbours again.
    delete lowSecond;
    EXPECT_EQ(Registered(), (std::vector<IMemoryFreeOnDemand *>{&lowFirst, &high}));
    EXPECT_FALSE(unlisted.IsInList());
  }
  EXPECT_TRUE(Registered().empty());
}

} // namespace
