/*
 * Steps a tick-seeded state by wrapping unsigned arithmetic, keeps its low 31 bits and scales them
 * to a float.
 */
#include "support/base/Random.hpp"

#include "support/base/AppFrame.hpp"

RandomGenerator::RandomGenerator() : _state(int32_t(uint32_t(GetTicks()) + 3256u))
{
}

float RandomGenerator::RandomValue()
{
  uint32_t next = 12345u - uint32_t(_state) * 1043968403u; // modulo 2^32
  _state = int32_t(next & 0x7FFFFFFF);
  return float(_state) * (1.0f / 2147483648.0f);
}

RandomGenerator GRandGen;
