// The wave's check: intact waves pass and load, each rule holds at its edge
// with the refusal's words, and damaged copies never crash or hang.
#include "wave_files.h"

namespace {

class WaveCheck : public CheckTest {};

#if !VELDRAK_SWEEP

TEST_F(WaveCheck, IntactWavesPassAndLoad) {
  std::string real = ReadAll("veldrak.wav");
  ASSERT_GT(real.size(), 44u) << "veldrak.wav should be built beside the tests";
  struct Case {
    const char *name;
    std::string bytes;
  } cases[] = {
      {"veldrak.wav", real},
      {"8-bit mono", Wave(1, 1, 22050, 8, Tone(300))},
      {"16-bit stereo after a LIST chunk",
       Wave(1, 2, 44100, 16, Tone(400), "LIST" + Le32(6) + "notes!")},
      {"a second fmt chunk before the data",
       Riff("fmt " + FormatAndSound(1, 1, 22050, 8, "").substr(4, 20) +
            FormatAndSound(1, 2, 11025, 16, Tone(400)))},
      {"one sample frame", Wave(1, 2, 22050, 16, Tone(4))},
      {"as long as a strike may last", Wave(1, 1, 1000, 8, Tone(30 * 1000))},
  };
  std::vector<Job> jobs;
  for (const Case &c : cases) {
    char why[256] = "";
    EXPECT_EQ(CheckWaveBytes(c.bytes, why, sizeof why), 1) << c.name << ": " << why;
    const std::string &bytes = c.bytes;
    jobs.push_back({c.name, [&bytes] { return bytes; }});
  }
  EXPECT_EQ(Offenders(RunAll(jobs, WaveKind), [](Outcome o) { return o == Loaded; }), "");
}

TEST_F(WaveCheck, NamesWhatIsWrong) {
  std::string good = Wave(1, 1, 22050, 8, Tone(100));
  std::string pair = FormatAndSound(1, 1, 22050, 8, Tone(100));
  std::string fmt16 = Le16(1) + Le16(1) + Le32(22050) + Le32(22050) + Le16(1) + Le16(8);
  std::vector<EdgeCase> cases = {
      {"not RIFF", "RIFX" + good.substr(4), "not a RIFF WAVE file"},
      {"not WAVE", good.substr(0, 8) + "AVI " + good.substr(12), "not a RIFF WAVE file"},
      {"too short for a header", "RIFF", "not a RIFF WAVE file"},
      {"data chunk past the end", good.substr(0, 40) + Le32(200) + good.substr(44),
       "its data chunk holds 200 bytes, but only 100 follow"},
      {"cut inside its sound", good.substr(0, good.size() - 10),
       "its data chunk holds 100 bytes, but only 90 follow"},
      {"not PCM", Wave(3, 1, 22050, 8, Tone(100)), "format 3, not plain PCM"},
      {"three channels", Wave(1, 3, 22050, 8, Tone(99)), "3 channels"},
      {"12-bit samples", Wave(1, 1, 22050, 12, Tone(100)), "samples are 12 bits"},
      {"no rate", Wave(1, 1, 0, 8, Tone(100)), "sample rate is 0 Hz"},
      {"fmt chunk too short",
       "RIFF" + Le32(4 + 8 + 14 + 8 + 4) + "WAVEfmt " + Le32(14) + fmt16.substr(0, 14) + "data" +
           Le32(4) + "abcd",
       "fmt chunk is only 14 bytes"},
      {"data before fmt",
       "RIFF" + Le32(4 + 12 + 24) + "WAVEdata" + Le32(4) + "abcdfmt " + Le32(16) + fmt16,
       "data chunk comes before any fmt chunk"},
      {"no data chunk", "RIFF" + Le32(4 + 24) + "WAVEfmt " + Le32(16) + fmt16, "no data chunk"},
      {"chunk past the end", "RIFF" + Le32(4 + 8 + 3) + "WAVELIST" + Le32(1000) + "abc",
       "its LIST chunk holds 1000 bytes"},
      {"a chunk header cut short after the sound", good + "LIST" + Le16(4),
       "it ends inside the header of a chunk"},
      // The library goes on past the first sound and keeps the last one.
      {"a second pair at 0 Hz", Riff(pair + FormatAndSound(1, 1, 0, 8, Tone(100))),
       "sample rate is 0 Hz"},
      {"a second pair at 1 Hz", Riff(pair + FormatAndSound(1, 1, 1, 8, Tone(100))),
       "sample rate is 1 Hz"},
      {"a second pair at a negative rate", Riff(pair + FormatAndSound(1, 1, -100, 8, Tone(100))),
       "sample rate is 4294967196 Hz"},
      {"a second pair of three channels", Riff(pair + FormatAndSound(1, 3, 22050, 8, Tone(99))),
       "3 channels"},
      {"a second data chunk with no sound", Riff(pair + "data" + Le32(0)),
       "it has a second data chunk"},
      {"no sound", Wave(1, 1, 22050, 8, ""), "holds 0 bytes, less than one sample frame of 1"},
      {"one byte at 16 bits", Wave(1, 1, 22050, 16, "x"),
       "holds 1 bytes, less than one sample frame of 2"},
      {"half a stereo frame at its end", Wave(1, 2, 22050, 16, Tone(6)),
       "data chunk of 6 bytes ends inside a sample frame of 4"},
      {"a sound longer than a strike", Wave(1, 1, 1000, 8, Tone(30 * 1000 + 1)),
       "its sound lasts 30.001 seconds, longer than the 30 a strike may last"},
      {"a second pair too long", Riff(pair + FormatAndSound(1, 2, 1000, 16, Tone(4 * 45000))),
       "it has a second data chunk"},
  };
  ExpectRefusedSaying(cases, WaveKind);
}

// What the check walks must be what the library keeps: the last fmt chunk
// before the one data chunk.
TEST_F(WaveCheck, TheLastFormatBeforeTheSoundIsTheOneLoaded) {
  std::string path =
      Write("pairs.wav", Riff("fmt " + FormatAndSound(1, 1, 22050, 8, "").substr(4, 20) +
                              FormatAndSound(1, 2, 11025, 16, Tone(400))));
  SAMPLE *s = NULL;
  char why[256] = "";
  ASSERT_EQ(OpenWave(path.c_str(), &s, why, sizeof why), FileOk) << why;
  EXPECT_EQ(s->freq, 11025);
  EXPECT_EQ(s->bits, 16);
  EXPECT_TRUE(s->stereo);
  EXPECT_EQ(s->len, 100u);
  destroy_sample(s);
}

// Each rule of the wave's check at its edge: the last case it lets through and
// the first it refuses. The library makes a sample of every data chunk and
// keeps the last: a second one would be lost for the whole run.
TEST_F(WaveCheck, EachRuleHoldsAtItsEdge) {
  std::string pair = FormatAndSound(1, 1, 22050, 8, Tone(2));
  std::vector<EdgeCase> cases = {
      {"one data chunk", Riff(pair), NULL},
      {"two data chunks", Riff(pair + "data" + Le32(2) + Tone(2)), "it has a second data chunk"},
      {"two data chunks of one byte",
       Riff(FormatAndSound(1, 1, 22050, 8, "x") + "data" + Le32(1) + "y"),
       "it has a second data chunk"},
      {"a data chunk, then a fmt chunk",
       Riff(pair + FormatAndSound(1, 1, 22050, 8, "").substr(0, 24)), NULL},
      {"a second fmt and data pair",
       Riff(FormatAndSound(1, 1, 22050, 8, Tone(300)) + FormatAndSound(1, 2, 11025, 16, Tone(400))),
       "it has a second data chunk"},
      // The frame is channels * bits / 8: no channels would divide by zero.
      {"no channels", Wave(1, 0, 22050, 8, Tone(2)), "its sound has 0 channels"},
      {"one channel", Wave(1, 1, 22050, 8, Tone(2)), NULL},
      {"two channels", Wave(1, 2, 22050, 8, Tone(2)), NULL},
      {"three channels", Wave(1, 3, 22050, 8, Tone(3)), "its sound has 3 channels"},
      {"7-bit samples", Wave(1, 1, 22050, 7, Tone(2)), "its samples are 7 bits"},
      {"9-bit samples", Wave(1, 1, 22050, 9, Tone(2)), "its samples are 9 bits"},
      {"15-bit samples", Wave(1, 1, 22050, 15, Tone(2)), "its samples are 15 bits"},
      {"17-bit samples", Wave(1, 1, 22050, 17, Tone(4)), "its samples are 17 bits"},
      {"999 Hz", Wave(1, 1, 999, 8, Tone(2)), "its sample rate is 999 Hz"},
      {"1000 Hz", Wave(1, 1, 1000, 8, Tone(2)), NULL},
      {"192000 Hz", Wave(1, 1, 192000, 8, Tone(2)), NULL},
      {"192001 Hz", Wave(1, 1, 192001, 8, Tone(2)), "its sample rate is 192001 Hz"},
      {"a 16-bit stereo frame short by a byte", Wave(1, 2, 22050, 16, Tone(3)),
       "its data chunk holds 3 bytes, less than one sample frame of 4"},
      {"one 16-bit stereo frame", Wave(1, 2, 22050, 16, Tone(4)), NULL},
      {"a byte past whole frames", Wave(1, 2, 22050, 16, Tone(5)),
       "its data chunk of 5 bytes ends inside a sample frame of 4"},
  };
  ExpectEachAtItsEdge(cases, WaveKind);
}

// The size is judged before anything is read: a sparse file of 2 GB costs no
// time and no memory.
TEST_F(WaveCheck, FilesTooLargeForAStrikeAreRefusedUnread) {
  // 16-bit stereo at 192 kHz: the whole file fits in the limit with 10 s of sound.
  const long sound = MaxWaveBytes - 52;
  ASSERT_EQ(sound % 4, 0);
  struct Case {
    const char *name;
    std::string head;
    long long size;
    FileFault fault;
    const char *expected;
  } cases[] = {
      {"at the limit", Wave(1, 2, 192000, 16, Tone(sound), "LIST" + Le32(0)), MaxWaveBytes, FileOk,
       ""},
      {"a byte over it", Wave(1, 2, 192000, 16, Tone(sound), "LIST" + Le32(1) + "x"),
       MaxWaveBytes + 1, FileDamaged, "it is 8388609 bytes long, more than the 8388608"},
      {"2 GB of sound", Wave(1, 2, 44100, 16, "").substr(0, 40) + Le32(2000000000), 2000000044LL,
       FileDamaged, "it is 2000000044 bytes long, more than the 8388608"},
  };
  for (const Case &c : cases) {
    std::string path = Write("large.wav", c.head);
    ASSERT_EQ(truncate(path.c_str(), c.size), 0) << c.name;
    SAMPLE *s = NULL;
    char why[256] = "";
    EXPECT_EQ(OpenWave(path.c_str(), &s, why, sizeof why), c.fault) << c.name << ": " << why;
    EXPECT_NE(strstr(why, c.expected), nullptr) << c.name << ": " << why;
    if (s) destroy_sample(s);
  }
}

#endif  // !VELDRAK_SWEEP

TEST_F(WaveCheck, DamagedWavesNeverCrashOrHang) {
  std::string real = ReadAll("veldrak.wav");
  ASSERT_GT(real.size(), 44u);
  // Cut before the end of its sound, the data chunk runs past the end of the
  // file; chunks after the sound are never read.
  size_t sound = real.find("data");
  ASSERT_NE(sound, std::string::npos);
  size_t soundEnd =
      sound + 8 +
      ((unsigned char)real[sound + 4] | (unsigned char)real[sound + 5] << 8 |
       (unsigned char)real[sound + 6] << 16 | (size_t)(unsigned char)real[sound + 7] << 24);
  std::vector<size_t> inside, after;
  // Its header is 44 bytes.
  for (size_t n : CutPoints(real.size(), 128)) (n < soundEnd ? inside : after).push_back(n);
  EXPECT_EQ(Offenders(RunAll(Cuts("veldrak.wav", real, inside), WaveKind), RejectedOnly), "");
  EXPECT_EQ(Offenders(RunAll(Cuts("veldrak.wav", real, after), WaveKind), NoCrashOrHang), "");
  std::vector<Job> changes = Changes("veldrak.wav", real, DamagedCopies, {0, 12, 20, 36});
  // The check need not see every changed sample; the library may still
  // refuse what passes, and the game reports that too.
  EXPECT_EQ(Offenders(RunAll(changes, WaveKind), NoCrashOrHang), "");
}

}  // namespace
