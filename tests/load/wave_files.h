// Waves built by hand for the wave's tests.
#ifndef VELDRAK_WAVE_FILES_H
#define VELDRAK_WAVE_FILES_H

#include "check_runner.h"

namespace {

// Waves built by hand.

// A fmt chunk and the data chunk after it.
std::string FormatAndSound(int format, int channels, int rate, int bits,
                           const std::string &samples) {
  std::string fmt = Le16(format) + Le16(channels) + Le32(rate) + Le32(rate * channels * bits / 8) +
                    Le16(channels * bits / 8) + Le16(bits);
  return "fmt " + Le32(fmt.size()) + fmt + "data" + Le32(samples.size()) + samples;
}

std::string Riff(const std::string &chunks) {
  std::string body = "WAVE" + chunks;
  return "RIFF" + Le32(body.size()) + body;
}

std::string Wave(int format, int channels, int rate, int bits, const std::string &samples,
                 const std::string &before = "") {
  return Riff(before + FormatAndSound(format, channels, rate, bits, samples));
}

std::string Tone(int bytes) {
  std::string s;
  for (int i = 0; i < bytes; i++) s += (char)(128 + 100 * ((i / 20) % 2 ? 1 : -1));
  return s;
}

// ---------------------------------------------------------------------------

}  // namespace

#endif
