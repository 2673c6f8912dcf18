// The literal text search (support/text/TextSearch.hpp) against the plain search and the
// standard library's, on every short text of two letters and on generated longer ones.
#include "support/text/TextSearch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace
{

// Every text of the letters a and b up to maxLength characters.
std::vector<std::string> AllTexts(size_t maxLength)
{
  std::vector<std::string> texts{""};
  for (size_t i = 0; i < texts.size(); i++)
    if (texts[i].size() < maxLength)
      for (char c : {'a', 'b'}) texts.push_back(texts[i] + c);
  return texts;
}

// The three searches agree: the position, or the text's length for none.
void ExpectSameFind(const std::string &text, const std::string &part)
{
  size_t expected = text.find(part);
  if (expected == std::string::npos) expected = text.size();
  EXPECT_EQ(FindText(text.data(), text.size(), part.data(), part.size()), expected)
    << "\"" << part << "\" in \"" << text << "\"";
  EXPECT_EQ(FindPlain(text.data(), text.size(), part.data(), part.size()), expected)
    << "\"" << part << "\" in \"" << text << "\"";
}

// Step by step, Matched() is the longest end of what was taken that begins the pattern
// (found by trying every length), and Step is true exactly where the pattern ends.
void ExpectMatchedRuns(const std::string &text, const std::string &part)
{
  TextMatcher matcher(part.data(), part.size());
  bool found = false;
  for (size_t i = 0; i < text.size() && !found; i++)
  {
    found = matcher.Step(text[i]);
    std::string taken = text.substr(0, i + 1);
    size_t longest = 0;
    for (size_t n = std::min(part.size(), taken.size()); n > 0 && longest == 0; n--)
      if (taken.compare(taken.size() - n, n, part, 0, n) == 0) longest = n;
    ASSERT_EQ(matcher.Matched(), longest) << "\"" << part << "\" after \"" << taken << "\"";
    ASSERT_EQ(found, longest == part.size()) << "\"" << part << "\" after \"" << taken << "\"";
  }
}

TEST(TextSearch, EveryShortTextOfTwoLetters)
{
  std::vector<std::string> texts = AllTexts(9);
  std::vector<std::string> parts = AllTexts(5);
  for (const std::string &text : texts)
    for (const std::string &part : parts) ExpectSameFind(text, part);
  for (const std::string &text : AllTexts(7))
    for (const std::string &part : parts)
      if (!part.empty()) ExpectMatchedRuns(text, part);
}

TEST(TextSearch, GeneratedTexts)
{
  std::mt19937 random(20261217);
  for (int round = 0; round < 2000; round++)
  {
    int letters = 1 + int(random() % 4);
    size_t length = random() % 300;
    std::string text;
    for (size_t i = 0; i < length; i++) text += char('a' + random() % letters);
    std::string part;
    switch (round % 3)
    {
    case 0: // a piece of the text, so that most are found
      if (!text.empty())
      {
        size_t from = random() % text.size();
        part = text.substr(from, random() % 20);
      }
      break;
    case 1: // a piece with its last letter changed, so that most are not
      if (!text.empty())
      {
        size_t from = random() % text.size();
        part = text.substr(from, 1 + random() % 20);
        part.back() = char('a' + (part.back() - 'a' + 1) % (letters + 1));
      }
      break;
    default:
      for (size_t i = random() % 8; i > 0; i--) part += char('a' + random() % letters);
      break;
    }
    ExpectSameFind(text, part);
    if (!part.empty() && text.size() < 120) ExpectMatchedRuns(text, part);
  }
}

TEST(TextSearch, RepetitiveTexts)
{
  struct Case
  {
    std::string text, part;
  };
  std::string abab, as;
  for (int i = 0; i < 2048; i++) abab += "ab";
  as.assign(4096, 'a');
  const Case cases[] = {
    {abab, abab.substr(0, 2048) + "x"},  // half of it and an x: not there
    {abab, abab.substr(0, 2048) + "a"},  // found at 0
    {abab, abab.substr(1, 2048)},        // found at 1
    {as, std::string(2048, 'a') + "b"},  // a run of a and a b: not there
    {as + "b", std::string(2048, 'a') + "b"}, // at the end
    {as, as},
    {as, as + "a"},
  };
  for (const Case &c : cases) ExpectSameFind(c.text, c.part);
}

} // namespace
