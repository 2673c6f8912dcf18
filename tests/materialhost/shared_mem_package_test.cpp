// Shared-memory packages over checked mappings: the block layout, growth, the length that
// Finish stores and what a receiver makes of a block.

#include "materialhost/SharedMemPackage.hpp"

#include "common/CheckedSharedMemory.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

/// Bytes 0, 1, 2... continuing from `from`.
std::string Counting(int from, int n)
{
  std::string s;
  for (int i = 0; i < n; i++) s += char(from + i);
  return s;
}

/// Pseudo-random bytes whose length fields are now small, now huge.
std::string NoiseBytes()
{
  std::string bytes;
  uint32_t state = 12345;
  for (int i = 0; i < 2000; i++)
  {
    state = state * 1103515245u + 12345u;
    bytes += char((i % 5 == 2) ? (state >> 28) : (state >> 16));
  }
  return bytes;
}

std::string Block(uint32_t length, const std::string &data)
{
  std::string s;
  for (int i = 0; i < 4; i++) s += char((length >> (8 * i)) & 0xFF);
  return s + data;
}

TEST(SharedMemPackage, WritesAndFinishesKeepOnlyTheData)
{
  // Each step: write n bytes (n > 0), or Finish(0) (n == 0). Finish(0) must not count the
  // spare room of a doubled mapping, nor move the next write past it.
  struct Case
  {
    const char *what;
    std::vector<int> steps;
    uint32_t length;
  } cases[] = {
      {"10 then 6", {10, 6}, 16},
      {"10, Finish, 6", {10, 0, 6}, 16},
      {"10, Finish, 20", {10, 0, 20}, 30},
      {"1, Finish, 1, Finish, 1", {1, 0, 1, 0, 1}, 3},
      {"100 in one", {100}, 100},
  };
  for (const Case &c : cases)
  {
    CheckedSharedMemory memory;
    {
      SendPackageSharedMem package(memory, 0, 0, 0xA000);
      int written = 0;
      for (int n : c.steps)
      {
        if (n == 0) EXPECT_TRUE(package.Finish(0)) << c.what;
        else
        {
          std::string bytes = Counting(written, n);
          EXPECT_EQ(package.Write(bytes.data(), uint32_t(n), true), uint32_t(n)) << c.what;
          written += n;
        }
      }
      EXPECT_TRUE(package.Finish(0)) << c.what;
      EXPECT_FALSE(package.Finish(0)) << c.what << ": no view left";
      ASSERT_EQ(memory.mappings.size(), 1u) << c.what;
      std::string block = memory.Only();
      ASSERT_GE(block.size(), c.length + 4) << c.what;
      EXPECT_EQ(block.substr(0, 4 + c.length), Block(c.length, Counting(0, int(c.length)))) << c.what;
    }
    EXPECT_TRUE(memory.mappings.empty()) << c.what << ": the package closes its mapping";
  }
}

TEST(SharedMemPackage, BuffersAndOptions)
{
  CheckedSharedMemory memory;
  SendPackageSharedMem package(memory, 7, 0, 0xA000);
  char *area = static_cast<char *>(package.GetBuffer(8));
  ASSERT_NE(area, nullptr);
  memcpy(area, "abcdefgh", 8);
  EXPECT_EQ(package.GetBuffer(4), area); // the mapped view is large enough
  // Growing keeps what was put in the buffer; Finish(0) counts what was asked for.
  char *larger = static_cast<char *>(package.GetBuffer(100));
  ASSERT_NE(larger, nullptr);
  EXPECT_EQ(std::string(larger, 8), "abcdefgh");
  EXPECT_TRUE(package.Finish(0));
  EXPECT_EQ(memory.Only().substr(0, 4), Block(100, ""));
  // A length past the mapping is not stored.
  package.GetBuffer(10);
  EXPECT_TRUE(package.Finish(5000));
  EXPECT_EQ(memory.Only().substr(0, 4), Block(100, ""));

  struct Option
  {
    int id;
    bool known;
  } options[] = {{1, true}, {4, true}, {100, true}, {101, true}, {2, false}, {0, false}, {102, false}};
  for (const Option &o : options) EXPECT_EQ(package.SetOption(o.id, 42), o.known) << o.id;
  EXPECT_EQ(package.WParam(), 42u);
  EXPECT_EQ(package.Message(), 42u);
  EXPECT_EQ(package.Timeout(), 42u);
  EXPECT_FALSE(package.IsFailed());
  EXPECT_FALSE(package.Reserved1(1, 2));
}

TEST(SharedMemPackage, FailedGrowthKeepsTheData)
{
  CheckedSharedMemory memory;
  SendPackageSharedMem package(memory, 0, 0, 0xA000);
  ASSERT_EQ(package.Write("12345", 5, true), 5u);
  memory.failCreateAfter = 0;
  EXPECT_EQ(package.Write("6789012345", 10, true), 0u);
  memory.failCreateAfter = -1;
  EXPECT_FALSE(package.HasView());
  EXPECT_EQ(memory.Only(), Block(5, "12345"));
}

TEST(SharedMemPackage, ReceivedBlocks)
{
  struct Case
  {
    const char *what;
    std::string block;
    std::string data;
  } cases[] = {
      {"whole", Block(3, "abc"), "abc"},
      {"longer mapping", Block(2, "abcdef"), "ab"},
      {"length past the view", Block(1000, "abc"), "abc"},
      {"no room for the length", std::string("\x05\x00", 2), ""},
      {"empty", Block(0, ""), ""},
  };
  for (const Case &c : cases)
  {
    CheckedSharedMemory memory;
    {
      ReceivedPackageSharedMem package(memory, memory.Hand(c.block));
      EXPECT_EQ(package.GetSize(), c.data.size()) << c.what;
      EXPECT_EQ(package.GetTypeId(), PackageTypeSharedMem);
      EXPECT_FALSE(package.IsStream());
      std::string read;
      char piece[2];
      while (uint32_t n = package.Read(piece, sizeof(piece), true)) read.append(piece, n);
      EXPECT_EQ(read, c.data) << c.what;
      EXPECT_TRUE(package.AtEnd()) << c.what;
    }
    EXPECT_TRUE(memory.mappings.empty()) << c.what << ": the package closes the handle";
  }
  CheckedSharedMemory memory;
  {
    intptr_t handle = memory.Hand(Block(3, "abc"));
    memory.failMap = true;
    ReceivedPackageSharedMem unmapped(memory, handle); // a view that cannot be made
    EXPECT_EQ(unmapped.GetSize(), 0u);
    EXPECT_EQ(unmapped.GetData(), nullptr);
    EXPECT_TRUE(unmapped.AtEnd());
  }
  // A handle that does not map may be any handle of ours that a forged message named.
  EXPECT_EQ(memory.mappings.size(), 1u) << "a handle that does not map stays open";
  EXPECT_EQ(memory.closed, 0);
}

TEST(SharedMemPackage, DamagedBlocksReadInsideTheirView)
{
  // Blocks of random bytes and sizes, as a damaged or hostile peer might hand them over:
  // every read stays inside the block (the checked mappings are exactly that large).
  std::string bytes = NoiseBytes();
  for (size_t size = 0; size < 40; size++)
    for (size_t offset = 0; offset + size <= bytes.size(); offset += 97)
    {
      CheckedSharedMemory memory;
      ReceivedPackageSharedMem package(memory, memory.Hand(bytes.substr(offset, size)));
      EXPECT_LE(package.GetSize() + (size >= 4 ? 4 : 0), size);
      std::string read;
      char piece[7];
      while (uint32_t n = package.Read(piece, sizeof(piece), true)) read.append(piece, n);
      EXPECT_EQ(read.size(), package.GetSize());
      if (package.GetSize())
      {
        EXPECT_EQ(read, std::string(static_cast<const char *>(package.GetData()), read.size()));
      }
    }
}

/// A package of the other transport, for the receiver's type check.
class StreamPackage : public IReceivedPackage
{
public:
  bool *deleted;
  explicit StreamPackage(bool *flag) : deleted(flag) {}
  ~StreamPackage() override { *deleted = true; }
  uint32_t GetSize() override { return 0; }
  bool IsStream() override { return true; }
  uint32_t Read(void *, uint32_t, bool) override { return 0; }
  bool AtEnd() override { return true; }
  const void *GetData() override { return nullptr; }
  uint32_t GetTypeId() override { return PackageTypePipe; }
};

TEST(SharedMemPackage, ReceiverHoldsOnePackage)
{
  CheckedSharedMemory memory;
  {
    ConnReceiverSharedMem receiver(memory);
    IReceivedPackage *first = receiver.Receive(memory.Hand(Block(1, "a")), false);
    EXPECT_EQ(memory.closed, 0);
    IReceivedPackage *second = receiver.Receive(memory.Hand(Block(1, "b")), false);
    EXPECT_EQ(memory.closed, 1) << "the second receive deletes the first";
    EXPECT_NE(first, second);
    IReceivedPackage *detached = receiver.Receive(memory.Hand(Block(1, "c")), true);
    EXPECT_EQ(memory.closed, 1) << "a detached package leaves the held one";

    bool deleted = false;
    StreamPackage pipe(&deleted);
    EXPECT_FALSE(receiver.Release(&pipe));
    EXPECT_FALSE(deleted);
    EXPECT_FALSE(receiver.Release(nullptr));

    EXPECT_TRUE(receiver.Release(detached));
    EXPECT_EQ(memory.closed, 2);
    EXPECT_TRUE(receiver.Release(second));
    EXPECT_EQ(memory.closed, 3);
    receiver.Receive(memory.Hand(Block(1, "d")), false);
  }
  EXPECT_EQ(memory.closed, 4) << "the receiver deletes the package it holds";
  EXPECT_TRUE(memory.mappings.empty());
}

} // namespace
