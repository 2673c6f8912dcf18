/*
 * Checks the life of counted objects through Ref handles and through direct AddRef and Release
 * calls. The test types count their destructor calls in one shared counter, which tells whether an
 * object died and how often.
 */
#include "support/base/RefCount.hpp"

#include <gtest/gtest.h>

namespace
{

// Shared by all tests here, so a test that checks it has to set it to 0 first.
int Deleted = 0;

struct Counted : RefCount
{
  ~Counted() override { ++Deleted; }
};

struct Smart : MultiThread::SmartRefCount
{
  int unused = 0;
  ~Smart() override { ++Deleted; }
};

TEST(RefCount, LastReleaseDeletesOnce)
{
  Deleted = 0;
  Ref<Counted> a(new Counted);
  EXPECT_EQ(a->RefCounter(), 1);
  Ref<Counted> b(a);
  EXPECT_EQ(a->RefCounter(), 2);
  a.Free();
  a.Free(); // second Free does nothing
  EXPECT_TRUE(a.IsNull());
  EXPECT_EQ(Deleted, 0);
  b.Free();
  EXPECT_EQ(Deleted, 1);
}

TEST(RefCount, AssignmentToSelfOrSameObjectKeepsItAlive)
{
  Deleted = 0;
  Ref<Counted> a(new Counted);
  Ref<Counted> &alias = a;
  // Releasing the old object before taking the new one would delete it here, as this is the only
  // reference.
  a = alias;
  EXPECT_EQ(Deleted, 0);
  EXPECT_EQ(a->RefCounter(), 1);
  a = a.GetRef();
  EXPECT_EQ(a->RefCounter(), 1);
  Ref<Counted> b(a);
  a = b;
  EXPECT_EQ(a->RefCounter(), 2);
  EXPECT_EQ(Deleted, 0);
}

TEST(RefCount, CopyStartsAtZero)
{
  Ref<Counted> a(new Counted);
  Ref<Counted> a2(a);
  // The copy lives on the stack and has no references yet. No Ref may hold it, or the last release
  // would delete it.
  Counted copy(*a);
  EXPECT_EQ(copy.RefCounter(), 0);

  Ref<Smart> s(new Smart);
  Ref<Smart> s2(s);
  Smart smartCopy(*s);
  EXPECT_EQ(smartCopy.RefCounter(), 0);
  EXPECT_TRUE(smartCopy.IsShared());
}

TEST(SmartRefCount, ReleaseNeverReturnsFlagBits)
{
  Deleted = 0;
  auto *s = new Smart;
  EXPECT_TRUE(s->IsShared());
  EXPECT_EQ(s->AddRef(), 1);
  EXPECT_EQ(s->AddRef(), 2);
  // Flags and count share one number, so the flag has to be masked out of the result.
  EXPECT_EQ(s->Release(), 1); // not 0x40000001
  EXPECT_EQ(s->Release(), 0);
  EXPECT_EQ(Deleted, 1);
}

TEST(SmartRefCount, PlainCountingGivesTheSameCounts)
{
  Deleted = 0;
  auto *s = new Smart;
  s->SetShared(false);
  EXPECT_EQ(s->AddRef(), 1);
  EXPECT_EQ(s->AddRef(), 2);
  EXPECT_EQ(s->Release(), 1);
  EXPECT_EQ(s->Release(), 0);
  EXPECT_EQ(Deleted, 1);
}

TEST(SmartRefCount, NoDeleteFlagSurvivesZeroAndIsNotCopied)
{
  Deleted = 0;
  auto *s = new Smart;
  s->SetNoDelete(true);
  {
    Ref<Smart> r(s);
  }
  EXPECT_EQ(Deleted, 0);
  EXPECT_EQ(s->RefCounter(), 0);
  {
    Ref<Smart> again(s); // can be taken again
    EXPECT_EQ(s->RefCounter(), 1);
  }
  Smart copy(*s);
  EXPECT_FALSE(copy.IsNoDelete());
  // With the flag set no release deletes the object, so the test does it.
  delete s;
}

} // namespace
