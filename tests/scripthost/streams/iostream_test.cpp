// The IOStream value: look-ahead, consuming, its text form, hybrids and equality.

#include "scripthost/streams/GdIOStream.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{

// These tests drive a stream value over in-memory text and check how its look-ahead, its tested
// count and its input stay in step. Peeking or matching moves characters from the input into the
// look-ahead and raises the tested count; taking removes them from the front and lowers it. The
// later tests read the same state through the value's text form, then share one input between two
// streams. Characters already in one stream's look-ahead are gone for the other.
Ref<GdIOStream> Memory(const std::string &text)
{
  Ref<GdIOStream> stream = new GdIOStream;
  OpenMemoryStreams(*stream, text.c_str());
  return stream;
}

// The returned std::string copies the characters before the temporary text and the local value are
// destroyed.
std::string Text(const Ref<GdIOStream> &stream)
{
  GdIOStreamV value(stream.GetRef());
  return value.GetText().Data();
}

TEST(IOStreamLookAhead, PeekRaisesTestedBeforeReading)
{
  Ref<GdIOStream> s = Memory("ab");
  EXPECT_EQ(s->Peek(-1), 0);
  EXPECT_EQ(s->_tested, 0);
  EXPECT_EQ(s->Peek(1), 'b');
  // The count becomes the highest index peeked plus one, so index 1 gives 2, and the later peek at
  // 0 does not lower it.
  EXPECT_EQ(s->_tested, 2);
  EXPECT_EQ(s->Peek(0), 'a');
  EXPECT_EQ(s->_tested, 2);
  EXPECT_EQ(s->Peek(5), 0); // past the end: still counted
  EXPECT_EQ(s->_tested, 6);
  EXPECT_EQ(s->_input->GetError(), StreamEndOfData);
  // The count can exceed what is buffered: six positions were tested, but only two characters
  // exist.
  EXPECT_EQ(s->_lookAhead->Size(), 2u);
}

TEST(IOStreamLookAhead, TakeCountsFromTheTest)
{
  struct TakeCase
  {
    // A positive count is taken as it stands, while zero or less is added to the tested count:
    // with 3 tested, -1 takes 2 and -5 would take -2, so nothing moves.
    int count;
    std::string taken;
    int testedAfter;
    std::string left;
  };
  // Three characters tested ("abc" of "abcdef"), two of them in the look-ahead... all
  // three, since the test read them.
  const TakeCase cases[] = {
    {0, "abc", 0, "def"}, {-1, "ab", 1, "cdef"}, {-5, "", 3, "abcdef"}, {2, "ab", 1, "cdef"}, {5, "abcde", 0, "f"},
  };
  for (const TakeCase &c : cases)
  {
    Ref<GdIOStream> s = Memory("abcdef");
    ASSERT_TRUE(s->MatchPattern("abc"));
    ASSERT_EQ(s->_tested, 3);
    char buffer[16] = {};
    int delivered = s->Take(c.count, buffer);
    EXPECT_EQ(std::string(buffer, size_t(delivered)), c.taken) << c.count;
    // This must come before the loop below, whose peeks raise the count again.
    EXPECT_EQ(s->_tested, c.testedAfter) << c.count;
    std::string left;
    for (int i = 0; s->Peek(i); i++) left += s->Peek(i);
    EXPECT_EQ(left, c.left) << c.count;
  }
  // Without a destination the characters are dropped, from the input too.
  Ref<GdIOStream> s = Memory("abcdef");
  s->Peek(0);
  // One character leaves the look-ahead and three come straight from the input. The result counts
  // delivered characters, so it is 0 although four are gone.
  EXPECT_EQ(s->Take(4, nullptr), 0);
  EXPECT_EQ(s->Peek(0), 'e');
  // Past the end only what was there is delivered.
  char buffer[8];
  EXPECT_EQ(s->Take(5, buffer), 2);
  EXPECT_EQ(std::string(buffer, 2), "ef");
}

TEST(IOStreamLookAhead, MemoryWritesAreNotRead)
{
  Ref<GdIOStream> s = Memory("abc");
  char text[] = "zz";
  EXPECT_EQ(s->_output->DataExchange(text, 2), StreamOK);
  char buffer[8];
  EXPECT_EQ(s->Take(8, buffer), 3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  ArchiveStreamMemoryOut *written = static_cast<ArchiveStreamMemoryOut *>(s->_output.Get());
  EXPECT_EQ(std::string(written->Data(), written->Size()), "zz");
}

TEST(IOStreamLookAhead, StreamsWithoutInputOrOutput)
{
  Ref<GdIOStream> empty = new GdIOStream;
  EXPECT_EQ(empty->Peek(0), 0);
  char buffer[4];
  EXPECT_EQ(empty->Take(3, buffer), 0);
  EXPECT_FALSE(empty->MatchPattern("a"));
  // With no input every position reads as 0, which a pattern that may match nothing still accepts.
  EXPECT_TRUE(empty->MatchPattern("a*"));
  EXPECT_EQ(Text(empty), "");
}

TEST(IOStreamText, NameAndBufferedCharacters)
{
  Ref<GdIOStream> s = Memory("abcdefg");
  EXPECT_EQ(Text(s), "MemoryStream");
  s->MatchPattern("abcdefg");
  s->_tested = 3;
  EXPECT_EQ(Text(s), "MemoryStream \"(abc)defg\"");
  // A count beyond the seven buffered characters is cut to them, so the brackets close after the
  // last one.
  s->_tested = 9;
  EXPECT_EQ(Text(s), "MemoryStream \"(abcdefg)\"");

  // Each piece shows at most 255 characters.
  Ref<GdIOStream> longer = Memory(std::string(300, 'x') + std::string(300, 'y'));
  ASSERT_TRUE(longer->MatchPattern("x*y*"));
  longer->_tested = 300;
  EXPECT_EQ(Text(longer), "MemoryStream \"(" + std::string(255, 'x') + ")" + std::string(255, 'y') + "\"");
}

TEST(IOStreamValues, HybridAndEquality)
{
  Ref<GdIOStream> a = Memory("one");
  Ref<GdIOStream> b = Memory("two");
  EXPECT_EQ(a->Peek(0), 'o'); // in a's look-ahead: not seen through the hybrid
  Ref<GdIOStream> h = new GdIOStream;
  h->SetStreams(a->_input.Get(), b->_output.Get());
  // The hybrid has its own look-ahead but shares the input, from which "o" has already been read.
  EXPECT_EQ(h->Peek(0), 'n');
  EXPECT_EQ(Text(h), " \"(n)\"");
  // The cast yields the address of the complete object, which may differ from the base pointer.
  // The two holders are a and h.
  EXPECT_EQ(SharedBlock::Count(dynamic_cast<void *>(a->_input.Get())), 2u);

  GdIOStreamV va(a.GetRef()), vb(b.GetRef()), vh(h.GetRef());
  Ref<GdIOStream> same = new GdIOStream;
  same->SetStreams(a->_input.Get(), a->_output.Get());
  GdIOStreamV vsame(same.GetRef());
  // Equality rests on the two shared directions: the look-ahead differs here, since only a holds
  // "o", and vh fails below because its output is b's.
  EXPECT_TRUE(va.IsEqualTo(&vsame));
  EXPECT_FALSE(va.IsEqualTo(&vb));
  EXPECT_FALSE(va.IsEqualTo(&vh));
  GameValue clone(va.Clone());
  EXPECT_TRUE(va.IsEqualTo(clone.GetData()));
  EXPECT_EQ(static_cast<GdIOStreamV *>(clone.GetData())->_stream.GetRef(), a.GetRef());
}

} // namespace
