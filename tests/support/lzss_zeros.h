#ifndef VELDRAK_TESTS_LZSS_ZEROS_H
#define VELDRAK_TESTS_LZSS_ZEROS_H

// Large compressed test files made in no time: the library's compression
// written by hand, for bytes that are mostly zeros. Literal pieces go as they
// are; runs of zeros are copied 18 at a time from a part of the window that
// holds zeros, as the library's packer would never bother to find.

#include <string>
#include <vector>

struct PackedPiece {
  std::string literal;  // bytes as they are, or
  long zeros;           // this many zeros
};

inline std::string PackedPieces(const std::vector<PackedPiece> &pieces) {
  const int N = 4096, F = 18;
  // What each window position holds; the last F start unset, and count as not zero.
  std::vector<unsigned char> ring(N, 0);
  for (int i = N - F; i < N; i++) ring[i] = 1;
  int r = N - F, from = 0;
  std::string out, items;
  int flags = 0, count = 0;
  auto item = [&](bool literal, const std::string &bytes) {
    if (literal) flags |= 1 << count;
    items += bytes;
    if (++count == 8) {
      out += (char)flags + items;
      flags = count = 0;
      items.clear();
    }
  };
  auto put = [&](unsigned char c) {
    ring[r] = c;
    r = (r + 1) & (N - 1);
  };
  for (const PackedPiece &p : pieces) {
    for (char c : p.literal) {
      item(true, std::string(1, c));
      put((unsigned char)c);
    }
    long zeros = p.zeros;
    while (zeros > 0) {
      int n = zeros < F ? (int)zeros : F;
      if (n < 3) {
        item(true, std::string(1, '\0'));
        put(0);
        zeros--;
        continue;
      }
      // A source whose bytes are zero now reads zeros, even where the copy
      // itself overwrites them first.
      for (int tries = 0; tries < N; tries++, from = (from + 1) & (N - 1)) {
        bool zero = true;
        for (int k = 0; k < n && zero; k++) zero = ring[(from + k) & (N - 1)] == 0;
        if (zero) break;
      }
      item(false, std::string{(char)(from & 0xFF), (char)((from >> 4 & 0xF0) | (n - 3))});
      for (int k = 0; k < n; k++) put(0);
      zeros -= n;
    }
  }
  if (count) out += (char)flags + items;
  return out;
}

inline std::string PackedZeros(const std::string &head, long zeros) {
  return PackedPieces({{head, 0}, {"", zeros}});
}

#endif
