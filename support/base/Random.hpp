#pragma once
// The library's random numbers: a linear congruential generator with one 32-bit state
// word, reproducible on every build.

#include <cstdint>

class RandomGenerator
{
  int32_t _state;

public:
  /// Seeded with GetTicks() + 3256 (3256 with the default message object, whose ticks
  /// are 0).
  RandomGenerator();
  explicit RandomGenerator(int32_t seed) : _state(seed) {}

  /// The next number in [0, 1]: state = (12345 - state * 1043968403) mod 2^32, kept to
  /// 31 bits, times 2^-31 rounded to float. States from 2^31 - 64 up give exactly 1.
  float RandomValue();
  int32_t State() const { return _state; }
};

/// The program-wide generator, seeded with the ordinary static objects.
extern RandomGenerator GRandGen;
