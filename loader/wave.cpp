#include "wave.h"

#include <cstdint>
#include <cstring>

#include "memorystream.h"
#include "streamfile.h"

namespace {

uint32_t Le32(const unsigned char *b) {
  return (uint32_t)b[3] << 24 | (uint32_t)b[2] << 16 | (uint32_t)b[1] << 8 | (uint32_t)b[0];
}

int Le16(const unsigned char *b) { return b[1] << 8 | b[0]; }

bool ChunkIs(const unsigned char *id, const char *name) { return memcmp(id, name, 4) == 0; }

// A chunk id for a message, with anything unprintable shown as '?'.
void ShowId(const unsigned char *id, char out[5]) {
  for (int i = 0; i < 4; i++) out[i] = id[i] >= 32 && id[i] < 127 ? (char)id[i] : '?';
  out[4] = 0;
}

struct WaveFormat {
  int channels, bits;
  uint32_t rate;
};

// Whether a fmt chunk's first 16 bytes describe a sound the game can play.
bool FormatIsPlayable(const unsigned char *fmt, WaveFormat *out, char *why, size_t size) {
  int format = Le16(fmt), channels = Le16(fmt + 2), bits = Le16(fmt + 14);
  uint32_t rate = Le32(fmt + 4);
  if (format != 1) {
    Say(why, size, "its sound is stored in format %d, not plain PCM", format);
    return false;
  }
  if (channels != 1 && channels != 2) {
    Say(why, size, "its sound has %d channels", channels);
    return false;
  }
  if (bits != 8 && bits != 16) {
    Say(why, size, "its samples are %d bits", bits);
    return false;
  }
  if (rate < 1000 || rate > 192000) {
    Say(why, size, "its sample rate is %u Hz", (unsigned)rate);
    return false;
  }
  *out = WaveFormat{channels, bits, rate};
  return true;
}

// Whether a data chunk of length bytes, read with format, is a sound the
// strike can play.
bool SoundIsPlayable(long long length, const WaveFormat &format, char *why, size_t size) {
  int frame = format.channels * format.bits / 8;
  if (length < frame) {
    Say(why, size, "its data chunk holds %lld bytes, less than one sample frame of %d", length,
        frame);
    return false;
  }
  // The library sizes the sample in whole frames and then reads the whole chunk.
  if (length % frame) {
    Say(why, size, "its data chunk of %lld bytes ends inside a sample frame of %d", length, frame);
    return false;
  }
  double seconds = (double)(length / frame) / format.rate;
  if (seconds > MaxStrikeSeconds) {
    Say(why, size, "its sound lasts %.3f seconds, longer than the %d a strike may last", seconds,
        MaxStrikeSeconds);
    return false;
  }
  return true;
}

}  // namespace

// Walked as the library's loader walks it: chunk after chunk to the end of the
// file with no padding byte, the data chunk made into a sample with the format
// of the last fmt chunk before it. The library makes a sample of every data
// chunk and keeps only the last, losing the others for the whole run, so a
// second one is refused. The RIFF size goes unread there, so it does here.
int CheckWave(const Bytes &file, char *why, size_t size) {
  const unsigned char *b = file.data();
  long long n = (long long)file.size();
  if (n < 12 || !ChunkIs(b, "RIFF") || !ChunkIs(b + 8, "WAVE")) {
    Say(why, size, "it is not a RIFF WAVE file");
    return 0;
  }
  long long pos = 12;
  bool haveFormat = false, haveSound = false;
  WaveFormat format = {0, 0, 0};
  while (pos < n) {
    if (n - pos < 8) {
      Say(why, size, "it ends inside the header of a chunk");
      return 0;
    }
    const unsigned char *chunk = b + pos;
    pos += 8;
    long long length = Le32(chunk + 4);
    char id[5];
    ShowId(chunk, id);
    if (length > n - pos) {
      Say(why, size, "its %s chunk holds %lld bytes, but only %lld follow", id, length, n - pos);
      return 0;
    }
    if (ChunkIs(chunk, "fmt ")) {
      if (length < 16) {
        Say(why, size, "its fmt chunk is only %lld bytes", length);
        return 0;
      }
      if (!FormatIsPlayable(b + pos, &format, why, size)) return 0;
      haveFormat = true;
    } else if (ChunkIs(chunk, "data")) {
      // Without a format the library would guess one.
      if (!haveFormat) {
        Say(why, size, "its data chunk comes before any fmt chunk");
        return 0;
      }
      if (haveSound) {
        Say(why, size, "it has a second data chunk");
        return 0;
      }
      if (!SoundIsPlayable(length, format, why, size)) return 0;
      haveSound = true;
    }
    pos += length;
  }
  if (!haveSound) {
    Say(why, size, "it has no data chunk");
    return 0;
  }
  return 1;
}

SAMPLE *LoadCheckedWave(const Bytes &file) {
  MemoryStream s(file.data(), (long)file.size());
  StreamFile f(s);
  return f.Get() ? load_wav_pf(f.Get()) : NULL;
}

FileFault OpenWave(const char *path, SAMPLE **loaded, char *why, size_t size) {
  Bytes file;
  FileFault fault = ReadWholeFile(path, MaxWaveBytes, file, why, size);
  if (fault != FileOk) return fault;
  if (!CheckWave(file, why, size)) return FileDamaged;
  SAMPLE *sample = LoadCheckedWave(file);
  if (!sample) {
    Say(why, size, "there is not enough memory to load it");
    return FileNoMemory;
  }
  *loaded = sample;
  return FileOk;
}
