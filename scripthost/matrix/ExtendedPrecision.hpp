#pragma once
// The x87 floating-point unit's precision control, which decides how many mantissa bits
// long double operations keep: 64 on Linux by default, 53 on Windows. A scope sets 64
// bits (extended precision) for its life and then puts the saved control word back, so
// that long double arithmetic gives the same bits on every build. Elsewhere than on x86
// it does nothing.

#include <cstdint>

/// The precision-control bits of the x87 control word; 0x300 selects 64 bits.
constexpr uint16_t FpuPrecisionMask = 0x300;

#if defined(__i386__) || defined(__x86_64__)
inline uint16_t GetFpuControlWord()
{
  uint16_t word;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
}

inline void SetFpuControlWord(uint16_t word)
{
  __asm__ volatile("fldcw %0" : : "m"(word));
}
#else
inline uint16_t GetFpuControlWord()
{
  return FpuPrecisionMask;
}
inline void SetFpuControlWord(uint16_t) {}
#endif

class ExtendedPrecisionScope
{
  uint16_t _saved;

public:
  ExtendedPrecisionScope() : _saved(GetFpuControlWord()) { SetFpuControlWord(_saved | FpuPrecisionMask); }
  ~ExtendedPrecisionScope() { SetFpuControlWord(_saved); }
  ExtendedPrecisionScope(const ExtendedPrecisionScope &) = delete;
  ExtendedPrecisionScope &operator=(const ExtendedPrecisionScope &) = delete;
};
