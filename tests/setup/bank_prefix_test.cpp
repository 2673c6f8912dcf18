// In the installer's build a bank takes its prefix from the header property "prefix".

#include "El/QStream/QFBank.hpp"
#include "common/BankWriter.hpp"
#include "common/MessageCapture.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{

// One bank to build and what is expected of it once opened.
struct PrefixCase
{
  const char *what;
  bool header;
  std::vector<std::pair<std::string, std::string>> properties;
  // Expected with a closing backslash, which the property itself lacks; empty when no property
  // gives a prefix.
  const char *prefix;
  std::vector<std::string> kept; ///< names of the properties kept, in order
};

// The name matches in any case and the first match wins: PREFIX=first gives first\, while
// Prefix=second changes nothing and is not kept either. It must match in full, so prefixes stays
// an ordinary property.
TEST(BankPrefix, HeaderPropertyPrefixBecomesThePrefix)
{
  MessageCapture quiet;
  const PrefixCase cases[] = {
    {"prefix property", true, {{"prefix", "data\\ui"}, {"version", "2"}}, "data\\ui\\", {"version"}},
    {"a second prefix is ignored", true, {{"PREFIX", "first"}, {"Prefix", "second"}}, "first\\", {}},
    {"other names keep their case", true, {{"Version", "1"}, {"prefixes", "x"}}, "", {"Version", "prefixes"}},
    {"no header, no prefix", false, {}, "", {}},
  };
  for (const PrefixCase &c : cases)
  {
    SCOPED_TRACE(c.what);
    TestBank::Writer w;
    w.header = c.header;
    w.properties = c.properties;
    w.Add("a.txt", "a");
    std::string bytes = w.Build();
    QFBank bank;
    ASSERT_TRUE(bank.OpenFromBuffer(new FileBufferFromMemory(bytes.data(), int32_t(bytes.size()))));
    EXPECT_EQ(std::string(bank.GetPrefix()), c.prefix);
    ASSERT_TRUE(bank.Load());
    // The prefix is known from opening on, and loading must neither lose it nor add a second
    // backslash.
    EXPECT_EQ(std::string(bank.GetPrefix()), c.prefix);
    std::vector<std::string> kept;
    for (const BankProperty &p : bank.GetProperties()) kept.push_back(p.name.Data());
    EXPECT_EQ(kept, c.kept);
    // The entry is found by its bare name, also in the cases where the bank has a prefix.
    EXPECT_TRUE(bank.FileExists("a.txt"));
  }
}

} // namespace
