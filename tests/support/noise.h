#ifndef VELDRAK_TESTS_NOISE_H
#define VELDRAK_TESTS_NOISE_H

// Bytes that do not compress, as a photograph's pixels would not, and that
// show where each one came from: the same for the same seed.

#include <cstdint>
#include <string>

inline std::string Noise(long n, uint32_t seed = 2463534242u) {
  std::string s(n, 0);
  uint32_t x = seed;
  for (long i = 0; i < n; i++) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s[i] = (char)x;
  }
  return s;
}

#endif
