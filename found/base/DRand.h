// DRand: a small per-instance random generator with the sequence of the
// classic C run time's rand (values 0 to 32767).
#pragma once

#include <cstdint>

class DRand {
public:
  static constexpr int kMax = 0x7FFF;

  explicit DRand(uint32_t seed = 1) : uState(seed) {}
  void Seed(uint32_t seed) { uState = seed; }
  int Next() {
    uState = uState * 214013u + 2531011u;
    return static_cast<int>((uState >> 16) & 0x7FFFu);
  }

private:
  uint32_t uState;
};
