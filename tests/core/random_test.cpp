#include "support/base/Random.hpp"

#include "support/base/NumberText.hpp"

#include "common/MessageCapture.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::string Digits8(float value)
{
  char buf[64];
  NumText::Format(buf, sizeof(buf), "%.8f", double(value));
  return buf;
}

TEST(RandomGenerator, SequenceFromTheDefaultSeed)
{
  // The default message object has no ticks, so the seed is 3256.
  RandomGenerator generator;
  EXPECT_EQ(generator.State(), 3256);
  struct Step
  {
    int32_t state;
    const char *value;
  } steps[] = {
      {305506961, "0.14226277"},
      {1475870198, "0.68725562"},
      {1715226103, "0.79871440"},
      {956644452, "0.44547230"},
  };
  for (const Step &s : steps)
  {
    std::string value = Digits8(generator.RandomValue());
    EXPECT_EQ(generator.State(), s.state);
    EXPECT_EQ(value, s.value);
  }
}

class Ticking : public MessageCapture
{
public:
  int GetTicks() override { return 1000; }
};

TEST(RandomGenerator, SeedTakesTheTicksOfTheMessageObject)
{
  Ticking ticks;
  RandomGenerator generator;
  EXPECT_EQ(generator.State(), 4256);
}

TEST(RandomGenerator, TopStatesRoundToOne)
{
  // The seed whose next state is the wanted one: next = 12345 - seed * A (mod 2^32).
  auto seedFor = [](uint32_t next) {
    uint32_t inverse = 1043968403u; // Newton iteration for the inverse of an odd number mod 2^32
    for (int i = 0; i < 5; i++) inverse *= 2 - 1043968403u * inverse;
    return int32_t((12345u - next) * inverse);
  };
  struct Case
  {
    uint32_t state;
    float value;
  } cases[] = {{0x7FFFFFFFu, 1.0f}, {0x7FFFFFC0u, 1.0f}, {0x7FFFFFBFu, 0.99999994f}, {0, 0.0f}};
  for (const Case &c : cases)
  {
    RandomGenerator generator(seedFor(c.state));
    EXPECT_EQ(generator.RandomValue(), c.value) << c.state;
    EXPECT_EQ(uint32_t(generator.State()), c.state);
  }
}

} // namespace
