// Patterns come from scripts and inputs from files and peers: the engine must survive any
// of them. Mutated patterns, built from the characters that drive the compiler, are
// compiled and matched against mutated inputs under the sanitizers of the native build.

#include "scripthost/streams/GdIOStream.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>

namespace
{

TEST(RegExpFuzz, MutatedPatternsNeverCrash)
{
  static const char patternAlphabet[] = "^$.[]()|?+*\\_-abcNSc\x01 ";
  static const char inputAlphabet[] = "abc \t\n-]\\x";
  static const char *const seeds[] = {
    "(a|b)*c", "[^a-c]+_?", "a*b+c?$", "(ab)+[\\S\\_-]*", "((a)(b)|c)*x|y", "[]a-]\\.", "_+[\\c\\N]",
  };
  uint32_t state = 2024;
  auto next = [&state](uint32_t range) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % range;
  };
  auto mutate = [&](std::string text, const char *alphabet, size_t alphabetSize) {
    for (int edits = 1 + int(next(6)); edits > 0; edits--)
    {
      size_t at = next(uint32_t(text.size() + 1));
      char c = alphabet[next(uint32_t(alphabetSize))];
      switch (next(3))
      {
      case 0: text.insert(at, 1, c); break;
      case 1:
        if (at < text.size()) text.erase(at, 1);
        break;
      default:
        if (at < text.size()) text[at] = c;
        break;
      }
    }
    return text;
  };

  int matched = 0;
  for (int round = 0; round < 20000; round++)
  {
    std::string pattern = mutate(seeds[next(std::size(seeds))], patternAlphabet, sizeof(patternAlphabet) - 1);
    std::string input = mutate("abcab cx\t-]", inputAlphabet, sizeof(inputAlphabet) - 1);
    Ref<GdIOStream> stream = new GdIOStream;
    OpenMemoryStreams(*stream, input.c_str());
    RString error;
    if (stream->MatchPattern(pattern.c_str(), &error))
    {
      matched++;
      // A match never covers more than the input.
      EXPECT_LE(stream->_tested, int(input.size())) << pattern << " on " << input;
    }
  }
  // The mutations keep many patterns valid.
  EXPECT_GT(matched, 1000);
}

} // namespace
