// The structure checks that stand between a damaged veldrak.dat or veldrak.wav
// and the library's loaders. Each damaged file is checked, and loaded when it
// passes, in a child process, since the point is what the library does with it.
//
// tests/long/test_damage_sweep.cpp includes this file with VELDRAK_SWEEP set
// to run the same sweeps over many more copies.
#include <allegro.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "datafile.h"
#include "wave.h"
#include "headless.h"
#include "lzss_zeros.h"

#ifndef VELDRAK_SWEEP
#define VELDRAK_SWEEP 0
#endif

namespace {

// Changed copies of each real file and of each form of the hand-built one;
// cuts spread over what follows the densely cut start.
const int DamagedCopies = VELDRAK_SWEEP ? 3000 : 120;
const int FarCuts = VELDRAK_SWEEP ? 600 : 60;
const int SmallFileCopies = VELDRAK_SWEEP ? 10000 : 600;
const int BytesChanged = 5;
// Changed copies of each file at a rule's edge.
const int EdgeCopies = VELDRAK_SWEEP ? 100 : 4;

std::string Be32(uint32_t v) {
  return std::string{(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
}
std::string Be16(uint32_t v) { return std::string{(char)(v >> 8), (char)v}; }
std::string Le32(uint32_t v) {
  return std::string{(char)v, (char)(v >> 8), (char)(v >> 16), (char)(v >> 24)};
}
std::string Le16(uint32_t v) { return std::string{(char)v, (char)(v >> 8)}; }

std::string ReadAll(const std::string &path) {
  std::string bytes;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return bytes;
  char block[65536];
  size_t n;
  while ((n = fread(block, 1, sizeof block, f)) > 0) bytes.append(block, n);
  fclose(f);
  return bytes;
}

bool WriteAll(const std::string &path, const std::string &bytes) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

// One scratch folder for the whole program; children write their copies here.
// A plain array, so that it outlives the exit handler that removes the folder.
char scratch[64];

const char *Scratch() {
  if (!scratch[0]) {
    snprintf(scratch, sizeof scratch, "/tmp/veldrak-datacheck-XXXXXX");
    if (!mkdtemp(scratch)) {
      scratch[0] = 0;
      return scratch;
    }
    atexit([] { std::filesystem::remove_all(scratch); });
  }
  return scratch;
}

std::string ScratchPath(const std::string &name) { return std::string(Scratch()) + "/" + name; }

int CheckDatafileBytes(const std::string &bytes, char *why, size_t size) {
  Blocks blocks(1, Bytes(bytes.begin(), bytes.end()));
  return CheckDatafile(blocks, why, size);
}

int CheckWaveBytes(const std::string &bytes, char *why, size_t size) {
  return CheckWave(Bytes(bytes.begin(), bytes.end()), why, size);
}

// ---------------------------------------------------------------------------
// Datafiles built by hand, with the library's own writer for anything
// compressed.

std::string Chunk(const std::string &content) {
  return Be32(content.size()) + Be32(content.size()) + content;
}

// Sizes and bytes of an individually compressed object, as the library
// writes them.
std::string CompressedChunk(const std::string &content) {
  std::string path = ScratchPath("chunk.bin");
  PACKFILE *f = pack_fopen(path.c_str(), F_WRITE_NOPACK);
  if (!f) return "";
  PACKFILE *c = pack_fopen_chunk(f, 1);
  pack_fwrite(content.data(), content.size(), c);
  pack_fclose_chunk(c);
  pack_fclose(f);
  return ReadAll(path).substr(4);  // past the file's own mark
}

std::string Property(const char *id, const std::string &value) {
  return Be32(DAT_PROPERTY) + Be32(AL_ID(id[0], id[1], id[2], id[3])) + Be32(value.size()) + value;
}

std::string Object(uint32_t type, const std::string &chunk, const std::string &properties = "") {
  return properties + Be32(type) + chunk;
}

// Pixels of a stored bitmap; bits < 0 is 32 bits with alpha.
std::string BitmapContent(int bits, int w, int h) {
  int per = bits == 8 ? 1 : bits == 15 || bits == 16 ? 2 : bits == -32 ? 4 : 3;
  std::string pixels;
  for (int i = 0; i < w * h * per; i++) pixels += (char)(i * 37 + 11);
  return Be16((uint16_t)bits) + Be16(w) + Be16(h) + pixels;
}

std::string Contents(int count, const std::string &objects) { return Be32(count) + objects; }

std::string Unpacked(const std::string &contents) { return "slh.ALL." + contents; }

// The same datafile compressed as a whole, through the library.
std::string PackedWhole(const std::string &unpacked) {
  std::string path = ScratchPath("whole.bin");
  PACKFILE *f = pack_fopen(path.c_str(), F_WRITE_PACKED);
  if (!f) return "";
  pack_fwrite(unpacked.data() + 4, unpacked.size() - 4, f);
  pack_fclose(f);
  return ReadAll(path);
}

// A small datafile with every feature the check walks: properties, each
// stored depth, compressed objects, a plain data object and nested datafiles,
// one of them compressed whole.
std::string Sampler() {
  std::string inner =
      Contents(2, Object(DAT_BITMAP, Chunk(BitmapContent(16, 5, 3)), Property("NAME", "INNER")) +
                      Object(DAT_BITMAP, CompressedChunk(BitmapContent(-32, 4, 4))));
  std::string nested = Contents(3, Object(DAT_BITMAP, Chunk(BitmapContent(8, 7, 2))) +
                                       Object(DAT_FILE, Chunk(inner), Property("NAME", "DEEPER")) +
                                       Object(DAT_FILE, CompressedChunk(inner)));
  return Unpacked(Contents(6, Object(DAT_BITMAP, Chunk(BitmapContent(32, 9, 6)),
                                     Property("NAME", "FIRST") + Property("ORIG", "first.bmp")) +
                                  Object(DAT_BITMAP, CompressedChunk(BitmapContent(24, 6, 5))) +
                                  Object(DAT_BITMAP, Chunk(BitmapContent(15, 3, 3))) +
                                  Object(DAT_FILE, Chunk(nested), Property("NAME", "NEST")) +
                                  Object(AL_ID('i', 'n', 'f', 'o'), Chunk("grabber notes")) +
                                  Object(DAT_BITMAP, Chunk(BitmapContent(-32, 2, 8)))));
}

// A compressed object's sizes and bytes: what it unpacks to (size), stored
// as the hand-made stream.
std::string PackedChunk(long size, const std::string &stream) {
  return Be32(stream.size()) + Be32((uint32_t) - (int32_t)size) + stream;
}

std::string ZerosChunk(const std::string &head, long zeros) {
  return PackedChunk(head.size() + zeros, PackedZeros(head, zeros));
}

std::string BitmapHead(int bits, int w, int h) { return Be16((uint16_t)bits) + Be16(w) + Be16(h); }

// n empty plain-data objects.
std::string EmptyObjects(int n) {
  std::string objects;
  for (int i = 0; i < n; i++) objects += Object(DAT_DATA, Chunk(""));
  return objects;
}

std::string Nested(int levels) {
  std::string deep = Contents(1, Object(DAT_BITMAP, Chunk(BitmapContent(8, 2, 2))));
  for (int i = 0; i < levels; i++) deep = Contents(1, Object(DAT_FILE, Chunk(deep)));
  return Unpacked(deep);
}

struct EdgeCase {
  std::string name;
  std::string bytes;
  const char *refusal;  // NULL: it passes and loads
};

// Every rule of the datafile's check at its edge: the last file it lets
// through and the first it refuses, one byte or one step apart.
std::vector<EdgeCase> DatafileEdges() {
  std::string bitmap = Object(DAT_BITMAP, Chunk(BitmapContent(32, 4, 3)));
  std::string one = Contents(1, bitmap);
  std::vector<EdgeCase> cases = {
      // The window's last 18 bytes are never set before the stream writes
      // them: the first copy may start at 4077, not at 4078.
      {"a first copy from the window's last set byte",
       Unpacked(Contents(1, Object(DAT_DATA, PackedChunk(3, std::string("\x00\xED\xF0", 3))))),
       NULL},
      {"a first copy from the window's first unset byte",
       Unpacked(Contents(1, Object(DAT_DATA, PackedChunk(3, std::string("\x00\xEE\xF0", 3))))),
       "object 0's compressed bytes copy from parts never unpacked"},
      // After a copy of 3 (or 18) bytes the window is set up to the last of them.
      {"a copy from the last byte a copy of 3 wrote",
       Unpacked(Contents(
           1, Object(DAT_DATA, PackedChunk(6, std::string("\x00\x00\x00\xF0\xF0", 5))))),
       NULL},
      {"a copy from the byte after a copy of 3",
       Unpacked(Contents(
           1, Object(DAT_DATA, PackedChunk(6, std::string("\x00\x00\x00\xF1\xF0", 5))))),
       "object 0's compressed bytes copy from parts never unpacked"},
      {"a copy from the last byte a copy of 18 wrote",
       Unpacked(Contents(
           1, Object(DAT_DATA, PackedChunk(21, std::string("\x00\x00\x0F\xFF\xF0", 5))))),
       NULL},
      // A copy reads each byte after writing the one before.
      {"a copy of 18 from the window's last set byte",
       Unpacked(Contents(1, Object(DAT_DATA, PackedChunk(18, std::string("\x00\xED\xFF", 3))))),
       NULL},
      // Nothing after the last object, at the top or in a nested datafile.
      {"nothing after the last object", Unpacked(one), NULL},
      {"one byte after the last object", Unpacked(one) + "x",
       "the datafile has 1 bytes after its last object"},
      {"one byte after a nested datafile's last object",
       Unpacked(Contents(1, Object(DAT_FILE, Chunk(one + "x")))),
       "object 0 has 1 bytes after its last object"},
      {"one byte after a compressed whole file's last object", PackedWhole(Unpacked(one) + "x"),
       "the datafile has 1 bytes after its last object"},
      // A compressed object's stored size.
      {"a compressed object's stored size of -1",
       Unpacked(Contents(1, Object(DAT_DATA, Be32(0xFFFFFFFF) + Be32((uint32_t)-3) +
                                                 std::string("\x00\xED\xF0", 3)))),
       "object 0 has impossible sizes (-1 and -3)"},
      {"a compressed object's stored size of 0",
       Unpacked(Contents(1, Object(DAT_DATA, Be32(0) + Be32((uint32_t)-3)))),
       "object 0 unpacks to fewer bytes than its 3"},
      // Nesting: 15 datafiles within the file's own, not 16.
      {"datafiles nested 15 deep", Nested(15), NULL},
      {"datafiles nested 16 deep", Nested(16), "nests datafiles more than 16 deep"},
      // Bitmaps: at least a pixel each way, at most MaxBitmapSide, and
      // exactly the bytes of their pixels.
      {"a bitmap of 1 x 1", Unpacked(Contents(1, Object(DAT_BITMAP, Chunk(BitmapContent(8, 1, 1))))),
       NULL},
      {"a bitmap of 0 x 1", Unpacked(Contents(1, Object(DAT_BITMAP, Chunk(BitmapHead(8, 0, 1))))),
       "object 0 is a bitmap of 0 x 1"},
      {"a bitmap of 1 x 0", Unpacked(Contents(1, Object(DAT_BITMAP, Chunk(BitmapHead(8, 1, 0))))),
       "object 0 is a bitmap of 1 x 0"},
      {"a bitmap of 4 x 0 with bytes", Unpacked(Contents(1, Object(DAT_BITMAP, Chunk(BitmapHead(32, 4, 0) + "abc")))),
       "object 0 is a bitmap of 4 x 0"},
      {"a bitmap a byte short", Unpacked(Contents(1, Object(DAT_BITMAP, Chunk(BitmapContent(32, 4, 3).substr(0, 41))))),
       "holds 41 bytes where it needs 42"},
      {"a bitmap a byte long", Unpacked(Contents(1, Object(DAT_BITMAP, Chunk(BitmapContent(32, 4, 3) + "x")))),
       "holds 43 bytes where it needs 42"},
      {"a bitmap 8192 wide", Unpacked(Contents(1, Object(DAT_BITMAP, ZerosChunk(BitmapHead(8, 8192, 1), 8192)))),
       NULL},
      {"a bitmap 8193 wide", Unpacked(Contents(1, Object(DAT_BITMAP, ZerosChunk(BitmapHead(8, 8193, 1), 8193)))),
       "object 0 is a bitmap of 8193 x 1, larger than the 8192 pixels a side the game takes"},
      {"a bitmap 8192 high", Unpacked(Contents(1, Object(DAT_BITMAP, ZerosChunk(BitmapHead(32, 1, 8192), 3 * 8192)))),
       NULL},
      {"a bitmap 8193 high", Unpacked(Contents(1, Object(DAT_BITMAP, ZerosChunk(BitmapHead(32, 1, 8193), 3 * 8193)))),
       "object 0 is a bitmap of 1 x 8193, larger than the 8192 pixels a side the game takes"},
      // 8-bit 32768 x 32768: 1 GiB of pixels, which the library would make
      // into 4 GiB at the game's depth in a size that wraps to 0. Its stream
      // holds only the first 64 KiB: the check refuses it by its sizes alone.
      {"an 8-bit bitmap of 32768 x 32768, compressed zeros",
       Unpacked(Contents(1, Object(DAT_BITMAP, PackedChunk(6 + (1L << 30), PackedZeros(BitmapHead(8, 32768, 32768), 1 << 16))))),
       "object 0 unpacks to 1073741830 bytes, which makes more than the 33554432 bytes the game takes"},
      {"the same in a file compressed whole",
       PackedWhole(Unpacked(Contents(1, Object(DAT_BITMAP, PackedChunk(6 + (1L << 30), PackedZeros(BitmapHead(8, 32768, 32768), 1 << 16)))))),
       "object 0 unpacks to 1073741830 bytes, which makes more than the 33554432 bytes the game takes"},
      // The objects of every level together.
      {"1024 objects", Unpacked(Contents(1024, EmptyObjects(1024))), NULL},
      {"1025 objects", Unpacked(Contents(1025, EmptyObjects(1025))),
       "the datafile claims 1025 objects, which makes more than the 1024 objects the game takes"},
      {"1024 objects with a nested datafile",
       Unpacked(Contents(1, Object(DAT_FILE, Chunk(Contents(1023, EmptyObjects(1023)))))), NULL},
      {"1025 objects with a nested datafile",
       Unpacked(Contents(1, Object(DAT_FILE, Chunk(Contents(1024, EmptyObjects(1024)))))),
       "object 0 claims 1024 objects, which makes more than the 1024 objects the game takes"},
  };
  // Types the game never holds, and two it may.
  const uint32_t refused[] = {DAT_FONT, DAT_SAMPLE, DAT_MIDI, DAT_PATCH, DAT_FLI,
                              DAT_RLE_SPRITE, DAT_C_SPRITE, DAT_XC_SPRITE, DAT_PALETTE};
  static std::vector<std::string> messages;
  messages.clear();
  messages.reserve(std::size(refused));
  for (uint32_t type : refused) {
    std::string id = Be32(type);
    messages.push_back("object 0 is of type '" + id + "'");
    cases.push_back({"an object of type '" + id + "'", Unpacked(Contents(1, Object(type, Chunk("abcd")))),
                     messages.back().c_str()});
  }
  cases.push_back({"an object of type 'DATA'", Unpacked(Contents(1, Object(DAT_DATA, Chunk("abcd")))), NULL});
  cases.push_back({"an object of type 'info'", Unpacked(Contents(1, Object(AL_ID('i', 'n', 'f', 'o'), Chunk("abcd")))), NULL});

  // All the file unpacks to, compressed whole: its bytes after the pack
  // layer's mark. A plain object takes 12 bytes and the datafile's head 8.
  const long most = MaxUnpackedBytes;
  auto whole = [](long zeros) {
    return "slh!" + PackedZeros("ALL." + Be32(1) + Be32(DAT_DATA) + Be32(zeros) + Be32(zeros), zeros);
  };
  cases.push_back({"a compressed file unpacking to the limit", whole(most - 20), NULL});
  cases.push_back({"a compressed file unpacking to a byte more", whole(most - 19),
                   "it unpacks to more than the 33554432 bytes the game takes"});
  // Or a compressed object's unpacked bytes on top of the file's own.
  auto inner = [](long padding) {
    std::string packed = ZerosChunk("", 16L << 20);
    return Unpacked(Contents(2, Object(DAT_DATA, packed) + Object(DAT_DATA, Chunk(std::string(padding, 'p')))));
  };
  long padding = most - (16L << 20) - 32 - (long)(ZerosChunk("", 16L << 20).size() - 8);
  cases.push_back({"a compressed object bringing it to the limit", inner(padding), NULL});
  cases.push_back({"a compressed object bringing it a byte past", inner(padding + 1),
                   "object 0 unpacks to 16777216 bytes, which makes more than the 33554432 bytes the game takes"});
  return cases;
}

// ---------------------------------------------------------------------------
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
// Running the library on a file in a child process.

enum Outcome { Loaded, Rejected, LoadFailed, Crashed, Hung };

const char *OutcomeName(Outcome o) {
  switch (o) {
    case Loaded:
      return "checked and loaded";
    case Rejected:
      return "rejected by the check";
    case LoadFailed:
      return "not loaded, though not found damaged";
    case Crashed:
      return "crashed";
    case Hung:
      return "hung";
  }
  return "?";
}

enum Kind { DatafileKind, WaveKind };

struct Job {
  std::string description;
  std::function<std::string()> make;  // the file's bytes, built in the child
};

struct Result {
  std::string description;
  Outcome outcome;
};

// The child's whole life: write the copy, check it, load it if it passed.
[[noreturn]] void RunChild(const Job &job, Kind kind) {
  // Fresh heap blocks filled with a different byte in each child: whatever a
  // damaged file makes the library read before it was written shows up as
  // disagreement between children instead of hiding behind one heap's luck.
  mallopt(M_PERTURB, 1 + getpid() % 254);
  std::string path = ScratchPath(std::to_string(getpid()) + (kind == WaveKind ? ".wav" : ".dat"));
  if (!WriteAll(path, job.make())) _exit(20);
  char why[256];
  DATAFILE *dat = NULL;
  SAMPLE *sample = NULL;
  FileFault fault = kind == DatafileKind ? OpenDatafile(path.c_str(), &dat, why, sizeof why)
                                         : OpenWave(path.c_str(), &sample, why, sizeof why);
  unlink(path.c_str());
  _exit(fault == FileOk ? 10 : fault == FileDamaged ? 11 : 12);
}

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// Runs the jobs a few at a time; a child still running after HangLimit seconds
// is killed and counts as hung.
std::vector<Result> RunAll(const std::vector<Job> &jobs, Kind kind) {
  const int Parallel = 3;
  const double HangLimit = 10;
  struct Running {
    pid_t pid;
    size_t job;
    double started;
  };
  std::vector<Result> results(jobs.size());
  std::vector<Running> running;
  sigset_t childSignal, old;
  sigemptyset(&childSignal);
  sigaddset(&childSignal, SIGCHLD);
  sigprocmask(SIG_BLOCK, &childSignal, &old);
  size_t next = 0;
  fflush(NULL);
  while (next < jobs.size() || !running.empty()) {
    while (next < jobs.size() && (int)running.size() < Parallel) {
      pid_t pid = fork();
      if (pid == 0) {
        sigprocmask(SIG_SETMASK, &old, NULL);
        RunChild(jobs[next], kind);
      }
      if (pid < 0) {
        results[next] = {jobs[next].description + " (could not fork)", Crashed};
      } else {
        running.push_back({pid, next, Now()});
      }
      next++;
    }
    for (size_t i = 0; i < running.size();) {
      Running &r = running[i];
      int status;
      pid_t done = waitpid(r.pid, &status, WNOHANG);
      bool hung = done == 0 && Now() - r.started > HangLimit;
      if (hung) {
        kill(r.pid, SIGKILL);
        waitpid(r.pid, &status, 0);
      }
      if (done == 0 && !hung) {
        i++;
        continue;
      }
      Outcome o = Crashed;
      if (hung)
        o = Hung;
      else if (WIFEXITED(status) && WEXITSTATUS(status) == 10)
        o = Loaded;
      else if (WIFEXITED(status) && WEXITSTATUS(status) == 11)
        o = Rejected;
      else if (WIFEXITED(status) && WEXITSTATUS(status) == 12)
        o = LoadFailed;
      results[r.job] = {jobs[r.job].description, o};
      running.erase(running.begin() + i);
    }
    if (!running.empty()) {
      // Woken by the next child to end, or in time to see one overrun.
      timespec wait = {0, 100 * 1000 * 1000};
      sigtimedwait(&childSignal, NULL, &wait);
    }
  }
  sigprocmask(SIG_SETMASK, &old, NULL);
  return results;
}

// Each case checked here, where the refusal's words can be read, and then
// loaded in a child of its own: what passes must load, what is refused must
// never reach the library.
void ExpectEachAtItsEdge(const std::vector<EdgeCase> &cases, Kind kind) {
  std::vector<Job> jobs;
  for (const EdgeCase &c : cases) {
    char why[256] = "";
    int passed = kind == DatafileKind ? CheckDatafileBytes(c.bytes, why, sizeof why)
                                      : CheckWaveBytes(c.bytes, why, sizeof why);
    EXPECT_EQ(passed, c.refusal ? 0 : 1) << c.name << ": " << why;
    if (c.refusal)
      EXPECT_NE(strstr(why, c.refusal), nullptr) << c.name << ": expected \"" << c.refusal
                                                 << "\" in \"" << why << "\"";
    const std::string &bytes = c.bytes;
    jobs.push_back({c.name, [&bytes] { return bytes; }});
  }
  std::vector<Result> results = RunAll(jobs, kind);
  for (size_t i = 0; i < results.size(); i++)
    EXPECT_EQ(results[i].outcome, cases[i].refusal ? Rejected : Loaded)
        << cases[i].name << ": " << OutcomeName(results[i].outcome);
}

// Lists up to a dozen results whose outcome is not allowed.
std::string Offenders(const std::vector<Result> &results, std::function<bool(Outcome)> allowed) {
  std::string list;
  int shown = 0, total = 0;
  for (const Result &r : results)
    if (!allowed(r.outcome)) {
      total++;
      if (shown++ < 12) list += "  " + r.description + ": " + OutcomeName(r.outcome) + "\n";
    }
  if (total) list = std::to_string(total) + " of " + std::to_string(results.size()) + ":\n" + list;
  return list;
}

bool Safe(Outcome o) { return o == Loaded || o == Rejected; }
bool RejectedOnly(Outcome o) { return o == Rejected; }
bool NoCrashOrHang(Outcome o) { return o != Crashed && o != Hung; }

// Every offset in the first dense bytes, then a spread to the end.
std::vector<size_t> CutPoints(size_t size, size_t dense) {
  std::vector<size_t> at;
  for (size_t n = 0; n < size && n < dense; n++) at.push_back(n);
  if (size > dense) {
    for (int i = 0; i < FarCuts; i++) at.push_back(dense + (size - dense) * i / FarCuts);
    at.push_back(size - 1);
  }
  return at;
}

std::vector<Job> Cuts(const std::string &name, const std::string &file,
                      const std::vector<size_t> &at) {
  std::vector<Job> jobs;
  for (size_t n : at)
    jobs.push_back({name + " cut to " + std::to_string(n) + " bytes",
                    [&file, n] { return file.substr(0, n); }});
  return jobs;
}

// Copies with BytesChanged bytes set to random values. Where the file's
// structure sits is passed in as hot spots: half the copies change bytes near
// them, since a change among the pixels says little.
std::vector<Job> Changes(const std::string &name, const std::string &file, int copies,
                         const std::vector<size_t> &hot) {
  std::vector<Job> jobs;
  std::mt19937 rng(20240611);
  for (int c = 0; c < copies; c++) {
    std::vector<std::pair<size_t, unsigned char>> edits;
    for (int k = 0; k < BytesChanged; k++) {
      size_t at;
      if (c % 2 && !hot.empty()) {
        size_t centre = hot[rng() % hot.size()], step = rng() % 48;
        at = centre + step >= 24 ? centre + step - 24 : step;
        if (at >= file.size()) at = file.size() - 1;
      } else {
        at = rng() % file.size();
      }
      edits.push_back({at, (unsigned char)(rng() & 255)});
    }
    std::string description = name + " with bytes changed at";
    for (auto &e : edits)
      description += " " + std::to_string(e.first) + "=" + std::to_string(e.second);
    jobs.push_back({description, [&file, edits] {
                      std::string copy = file;
                      for (auto &e : edits) copy[e.first] = (char)e.second;
                      return copy;
                    }});
  }
  return jobs;
}

// Offsets of the structure in an unpacked datafile: its header and wherever a
// type id of the game's data appears.
std::vector<size_t> StructureOf(const std::string &file) {
  std::vector<size_t> hot = {0, 8};
  for (const char *id : {"BMP ", "FILE", "prop"})
    for (size_t at = file.find(id); at != std::string::npos; at = file.find(id, at + 1))
      hot.push_back(at);
  return hot;
}

std::string RealDatafile() { return ReadAll("veldrak.dat"); }

// Where the type ids of an uncompressed datafile's top-level objects sit.
std::vector<size_t> TypeIdsOf(const std::string &file) {
  auto be32 = [&file](size_t at) {
    return (uint32_t)(unsigned char)file[at] << 24 | (uint32_t)(unsigned char)file[at + 1] << 16 |
           (uint32_t)(unsigned char)file[at + 2] << 8 | (uint32_t)(unsigned char)file[at + 3];
  };
  std::vector<size_t> at;
  size_t pos = 12;
  for (uint32_t i = 0, count = be32(8); i < count && pos + 12 <= file.size(); i++) {
    while (be32(pos) == (uint32_t)DAT_PROPERTY) pos += 12 + be32(pos + 8);
    at.push_back(pos);
    pos += 12 + be32(pos + 4);
  }
  return at;
}

std::string WithType(std::string file, size_t at, uint32_t type) {
  return file.replace(at, 4, Be32(type));
}

class CheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartHeadless();
    ASSERT_NE(Scratch()[0], 0);
  }
  std::string Write(const std::string &name, const std::string &bytes) {
    std::string path = ScratchPath(name);
    EXPECT_TRUE(WriteAll(path, bytes));
    return path;
  }
};

class DatafileCheck : public CheckTest {};
class WaveCheck : public CheckTest {};

#if !VELDRAK_SWEEP

TEST_F(DatafileCheck, IntactFilesPassAndLoad) {
  std::string real = RealDatafile();
  ASSERT_GT(real.size(), 12u) << "veldrak.dat should be built beside the tests";
  std::string sampler = Sampler();
  struct Case {
    const char *name;
    std::string bytes;
  } cases[] = {
      {"veldrak.dat", real},
      {"veldrak.dat compressed whole", PackedWhole(real)},
      {"sampler", sampler},
      {"sampler compressed whole", PackedWhole(sampler)},
  };
  std::vector<Job> jobs;
  for (const Case &c : cases) {
    char why[256] = "";
    EXPECT_EQ(CheckDatafileBytes(c.bytes, why, sizeof why), 1) << c.name << ": " << why;
    const std::string &bytes = c.bytes;
    jobs.push_back({c.name, [&bytes] { return bytes; }});
  }
  std::vector<Result> results = RunAll(jobs, DatafileKind);
  EXPECT_EQ(Offenders(results, [](Outcome o) { return o == Loaded; }), "");
}

TEST_F(DatafileCheck, NamesWhatIsWrong) {
  std::string bitmap = Object(DAT_BITMAP, Chunk(BitmapContent(32, 4, 3)));
  std::string good = Unpacked(Contents(1, bitmap));
  std::string nested = Contents(2, bitmap + bitmap);
  std::string packed = CompressedChunk(BitmapContent(32, 4, 3));
  std::string sampler = Sampler();
  std::string deep = Contents(1, bitmap);
  for (int i = 0; i < 20; i++) deep = Contents(1, Object(DAT_FILE, Chunk(deep)));

  // The stored size of a compressed chunk, less one byte or with one more.
  std::string packedShort = packed;
  packedShort[7] = (char)(packedShort[7] - 1);  // claims one unpacked byte more
  std::string packedLong = Be32(packed.size() - 8 + 1) + packed.substr(4) + "x";

  struct Case {
    const char *name;
    std::string bytes;
    const char *expected;
  } cases[] = {
      {"a text file", "Veldrak data\n", "not an Allegro datafile"},
      {"no pack-layer mark", good.substr(4), "not an Allegro datafile"},
      {"wrong datafile mark", "slh.ALL," + good.substr(8), "not an Allegro datafile"},
      {"empty", "", "not an Allegro datafile"},
      {"count too large", Unpacked(Be32(0x7fffffff) + bitmap),
       "claims 2147483647 objects, more than its 54 bytes can hold"},
      {"count negative", Unpacked(Be32(0xfffffffe) + bitmap), "claims -2 objects"},
      {"count larger than its objects", Unpacked(Contents(2, bitmap)),
       "the file ends inside object 1 (needs 4 more bytes)"},
      {"property longer than the file",
       Unpacked(Contents(1, Be32(DAT_PROPERTY) + Be32(DAT_NAME) + Be32(100000) + "NAME" + bitmap)),
       "the file ends inside a property of object 0"},
      {"property of negative length",
       Unpacked(Contents(1, Be32(DAT_PROPERTY) + Be32(DAT_NAME) + Be32(0xffffffff) + bitmap)),
       "object 0 has a property of -1 bytes"},
      {"bitmap smaller than its header says",
       Unpacked(Contents(1, Object(DAT_BITMAP, Chunk(BitmapContent(32, 4, 3).substr(0, 41))))),
       "object 0 is a bitmap of 32 bits, 4 x 3, but holds 41 bytes where it needs 42"},
      {"bitmap of an unknown depth",
       Unpacked(
           Contents(1, Object(DAT_BITMAP, Chunk(Be16(12) + BitmapContent(32, 4, 3).substr(2))))),
       "object 0 is a bitmap of 12 bits"},
      {"bitmap with alpha too small",
       Unpacked(Contents(
           1, Object(DAT_BITMAP, Chunk(Be16(0xffe0) + BitmapContent(32, 4, 3).substr(2))))),
       "a bitmap of 32 bits with alpha, 4 x 3, but holds 42 bytes where it needs 54"},
      {"bitmap of no width",
       Unpacked(Contents(1, Object(DAT_BITMAP, Chunk(Be16(32) + Be16(0) + Be16(3))))),
       "object 0 is a bitmap of 0 x 3"},
      {"sizes that disagree",
       Unpacked(Contents(1, Be32(DAT_BITMAP) + Be32(42) + Be32(43) + bitmap.substr(12))),
       "object 0 says it holds 42 bytes and also 43"},
      {"object larger than the file",
       Unpacked(Contents(2, bitmap + Be32(DAT_BITMAP) + Be32(5000) + Be32(5000) + "pixels")),
       "the file ends inside object 1 (needs 4994 more bytes)"},
      {"nested datafile cut short",
       Unpacked(Contents(2, bitmap + Object(DAT_FILE, Chunk(nested)))).substr(0, 100),
       "the file ends inside object 1"},
      {"nested datafile claiming too many",
       Unpacked(Contents(1, Object(DAT_FILE, Chunk(Be32(10) + bitmap + bitmap)))),
       "object 0 claims 10 objects, more than its 108 bytes can hold"},
      {"nested object larger than its datafile",
       Unpacked(Contents(1, Object(DAT_FILE, Chunk(Be32(1) + Be32(DAT_BITMAP) + Be32(500) +
                                                   Be32(500) + std::string(30, 'x'))))),
       "object 0/0 claims 500 bytes, but object 0 has only 30 left"},
      {"nested datafile with bytes left over",
       Unpacked(Contents(1, Object(DAT_FILE, Chunk(nested + "xyz")))),
       "object 0 has 3 bytes after its last object"},
      {"datafiles nested too deep", Unpacked(deep), "nests datafiles more than 16 deep"},
      {"compressed object unpacking short", Unpacked(Contents(1, Object(DAT_DATA, packedShort))),
       "object 0 unpacks to fewer bytes than its 43"},
      {"compressed object with bytes to spare",
       Unpacked(Contents(1, Object(DAT_BITMAP, packedLong))),
       "object 0 unpacks to its 42 bytes with 1 of its"},
      {"compressed file cut short", PackedWhole(sampler).substr(0, 150),
       "the file ends inside object"},
      {"cut in its header", good.substr(0, 10),
       "the file ends inside its header (needs 2 more bytes)"},
      {"compressed file cut in its header", PackedWhole(sampler).substr(0, 7),
       "the file ends inside its header"},
      {"a type the game never uses", Unpacked(Contents(1, Object(DAT_FONT, Chunk("glyphs")))),
       "object 0 is of type 'FONT'"},
      {"bytes after the last object", good + "tail",
       "the datafile has 4 bytes after its last object"},
      // The first step copies three bytes from the window's last part, which
      // the library's decoder never clears: what they unpack to is chance.
      {"compressed file copying from the unset window", std::string("slh!\x00\xF0\xF0", 7),
       "its compressed bytes copy from parts never unpacked"},
      {"compressed object copying from the unset window",
       Unpacked(Contents(
           1, Object(DAT_DATA, Be32(3) + Be32((uint32_t)-3) + std::string("\x00\xF0\xF0", 3)))),
       "object 0's compressed bytes copy from parts never unpacked"},
      {"compressed file going on after its last object",
       PackedWhole(Unpacked(Contents(1, bitmap) + "tail")),
       "the datafile has 4 bytes after its last object"},
  };
  for (const Case &c : cases) {
    char why[256] = "";
    EXPECT_EQ(CheckDatafileBytes(c.bytes, why, sizeof why), 0) << c.name;
    EXPECT_NE(strstr(why, c.expected), nullptr)
        << c.name << ": expected \"" << c.expected << "\" in \"" << why << "\"";
  }
}

TEST_F(DatafileCheck, AcceptsNoWhereToSayWhy) {
  std::string path = Write("bad.dat", "nonsense");
  DATAFILE *dat = NULL;
  SAMPLE *sample = NULL;
  EXPECT_EQ(OpenDatafile(path.c_str(), &dat, NULL, 0), FileDamaged);
  char tiny[8];
  EXPECT_EQ(OpenDatafile(path.c_str(), &dat, tiny, sizeof tiny), FileDamaged);
  EXPECT_EQ(strlen(tiny), sizeof tiny - 1);
  EXPECT_EQ(OpenDatafile(ScratchPath("missing.dat").c_str(), &dat, NULL, 0), FileMissing);
  EXPECT_EQ(OpenWave(path.c_str(), &sample, NULL, 0), FileDamaged);
  EXPECT_EQ(dat, nullptr);
  EXPECT_EQ(sample, nullptr);
}

#endif  // !VELDRAK_SWEEP

#if !VELDRAK_SWEEP

// The library's table of loaders marks its empty slots with the id that ends a
// list; an object of that type would be handed to a loader that is not there.
TEST_F(DatafileCheck, TheEndOfListTypeIsRefusedWhereverItStands) {
  const uint32_t End = 0xFFFFFFFF;
  std::string real = RealDatafile();
  std::vector<size_t> types = TypeIdsOf(real);
  ASSERT_EQ(types.size(), 11u);
  std::string bitmap = Object(DAT_BITMAP, Chunk(BitmapContent(32, 4, 3)));
  std::string twelfth = real.substr(0, 8) + Be32(12) + real.substr(12) + Object(End, Chunk("x"));
  std::string inner = Contents(2, bitmap + Object(End, Chunk(BitmapContent(8, 2, 2))));
  std::string nested = Unpacked(Contents(2, bitmap + Object(DAT_FILE, Chunk(inner))));
  std::string packedNested =
      Unpacked(Contents(2, bitmap + Object(DAT_FILE, CompressedChunk(inner))));
  std::string packedObject =
      Unpacked(Contents(2, bitmap + Object(End, CompressedChunk(BitmapContent(32, 4, 3)))));
  struct Case {
    const char *name;
    std::string bytes;
  } cases[] = {
      {"veldrak.dat, object 0", WithType(real, types[0], End)},
      {"veldrak.dat, object 5", WithType(real, types[5], End)},
      {"veldrak.dat, object 10", WithType(real, types[10], End)},
      {"veldrak.dat compressed whole, object 3", PackedWhole(WithType(real, types[3], End))},
      {"veldrak.dat with a twelfth object", twelfth},
      {"a nested object", nested},
      {"an object of a compressed nested datafile", packedNested},
      {"a compressed object", packedObject},
      {"a nested object in a file compressed whole", PackedWhole(nested)},
  };
  std::vector<Job> jobs;
  for (const Case &c : cases) {
    char why[256] = "";
    EXPECT_EQ(CheckDatafileBytes(c.bytes, why, sizeof why), 0) << c.name;
    EXPECT_NE(strstr(why, "of type FF FF FF FF"), nullptr) << c.name << ": " << why;
    const std::string &bytes = c.bytes;
    jobs.push_back({c.name, [&bytes] { return bytes; }});
  }
  EXPECT_EQ(Offenders(RunAll(jobs, DatafileKind), RejectedOnly), "");
}

#endif  // !VELDRAK_SWEEP

#if !VELDRAK_SWEEP

TEST_F(DatafileCheck, EachRuleHoldsAtItsEdge) {
  ExpectEachAtItsEdge(DatafileEdges(), DatafileKind);
}

// The file's size is judged before anything is read: a sparse file of 2 GB
// costs no time and no memory.
TEST_F(DatafileCheck, FilesLargerThanTheGameTakesAreRefusedUnread) {
  // A plain object takes 12 bytes, the marks and the count 12.
  const long most = MaxDatafileBytes;
  std::string head = Unpacked(Contents(1, Be32(DAT_DATA) + Be32(most - 24) + Be32(most - 24)));
  std::string over = Unpacked(Contents(1, Be32(DAT_DATA) + Be32(most - 23) + Be32(most - 23)));
  std::string huge = Unpacked(Contents(1, Be32(DAT_BITMAP) + Be32(6 + (1u << 30)) +
                                              Be32(6 + (1u << 30)) + BitmapHead(8, 32768, 32768)));
  struct Case {
    const char *name;
    std::string head;
    long long size;
    FileFault fault;
    const char *expected;
  } cases[] = {
      {"at the limit", head, most, FileOk, ""},
      {"a byte over it", over, most + 1, FileDamaged,
       "it is 33554433 bytes long, more than the 33554432 the game takes"},
      {"2 GB", head, 2000000000LL, FileDamaged,
       "it is 2000000000 bytes long, more than the 33554432 the game takes"},
      // The library would make 4 GiB of it at the game's depth in a size that wraps to 0.
      {"an 8-bit bitmap of 32768 x 32768, stored plain", huge, (long long)huge.size() + (1LL << 30),
       FileDamaged, "it is 1073741854 bytes long, more than the 33554432 the game takes"},
  };
  for (const Case &c : cases) {
    std::string path = Write("large.dat", c.head);
    ASSERT_EQ(truncate(path.c_str(), c.size), 0) << c.name;
    DATAFILE *dat = NULL;
    char why[256] = "";
    double started = Now();
    EXPECT_EQ(OpenDatafile(path.c_str(), &dat, why, sizeof why), c.fault) << c.name << ": " << why;
    EXPECT_NE(strstr(why, c.expected), nullptr) << c.name << ": " << why;
    if (c.fault != FileOk) EXPECT_LT(Now() - started, 0.5) << c.name << ": read before it was refused";
    if (dat) {
      EXPECT_EQ(dat[0].size, most - 24);
      unload_datafile(dat);
    }
  }
}

#endif  // !VELDRAK_SWEEP

// The edge files cut and changed: what comes of damage right beside a rule.
TEST_F(DatafileCheck, DamageBesideEachRuleIsSafe) {
  std::vector<EdgeCase> cases = DatafileEdges();
  std::vector<Job> jobs;
  auto add = [&jobs](std::vector<Job> more) { jobs.insert(jobs.end(), more.begin(), more.end()); };
  for (const EdgeCase &c : cases) {
    // The large ones are the limits, which no change of a few bytes moves.
    if (c.bytes.size() > (1u << 16)) continue;
    std::vector<size_t> at = CutPoints(c.bytes.size(), VELDRAK_SWEEP ? 128 : 8);
    if (!VELDRAK_SWEEP && at.size() > 8) at.resize(8);
    add(Cuts(c.name, c.bytes, at));
    add(Changes(c.name, c.bytes, EdgeCopies, StructureOf(c.bytes)));
  }
  EXPECT_EQ(Offenders(RunAll(jobs, DatafileKind), Safe), "");
}

TEST_F(DatafileCheck, CutFilesAreAllRejected) {
  std::string real = RealDatafile();
  ASSERT_GT(real.size(), 12u);
  std::string packed = PackedWhole(real);
  std::string sampler = Sampler();
  std::string sampledPacked = PackedWhole(sampler);
  std::vector<Job> jobs;
  for (const std::string *f : {&real, &packed, &sampler, &sampledPacked}) {
    const char *name = f == &real      ? "veldrak.dat"
                       : f == &packed  ? "compressed veldrak.dat"
                       : f == &sampler ? "sampler"
                                       : "compressed sampler";
    std::vector<Job> cuts = Cuts(name, *f, CutPoints(f->size(), 1024));
    jobs.insert(jobs.end(), cuts.begin(), cuts.end());
  }
  std::vector<Result> results = RunAll(jobs, DatafileKind);
  EXPECT_EQ(Offenders(results, RejectedOnly), "");
}

TEST_F(DatafileCheck, ChangedBytesNeverGetPastTheCheckUnloadable) {
  std::string real = RealDatafile();
  ASSERT_GT(real.size(), 12u);
  std::string packed = PackedWhole(real);
  std::string sampler = Sampler();
  std::string sampledPacked = PackedWhole(sampler);
  std::vector<Job> jobs;
  auto add = [&jobs](std::vector<Job> more) { jobs.insert(jobs.end(), more.begin(), more.end()); };
  add(Changes("veldrak.dat", real, DamagedCopies, StructureOf(real)));
  // A change anywhere in a compressed file shifts all that follows; the start
  // holds the header.
  add(Changes("compressed veldrak.dat", packed, DamagedCopies, {0, 8, 64, 256}));
  add(Changes("sampler", sampler, SmallFileCopies, StructureOf(sampler)));
  add(Changes("compressed sampler", sampledPacked, SmallFileCopies, {}));
  std::vector<Result> results = RunAll(jobs, DatafileKind);
  EXPECT_EQ(Offenders(results, Safe), "");
}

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
  struct Case {
    const char *name;
    std::string bytes;
    const char *expected;
  } cases[] = {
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
  for (const Case &c : cases) {
    char why[256] = "";
    EXPECT_EQ(CheckWaveBytes(c.bytes, why, sizeof why), 0) << c.name;
    EXPECT_NE(strstr(why, c.expected), nullptr)
        << c.name << ": expected \"" << c.expected << "\" in \"" << why << "\"";
  }
}

// What the check walks must be what the library keeps: the last fmt chunk
// before the one data chunk.
TEST_F(WaveCheck, TheLastFormatBeforeTheSoundIsTheOneLoaded) {
  std::string path = Write("pairs.wav", Riff("fmt " + FormatAndSound(1, 1, 22050, 8, "").substr(4, 20) +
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
      {"two data chunks of one byte", Riff(FormatAndSound(1, 1, 22050, 8, "x") + "data" + Le32(1) + "y"),
       "it has a second data chunk"},
      {"a data chunk, then a fmt chunk", Riff(pair + FormatAndSound(1, 1, 22050, 8, "").substr(0, 24)),
       NULL},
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
       "holds 3 bytes, less than one sample frame of 4"},
      {"one 16-bit stereo frame", Wave(1, 2, 22050, 16, Tone(4)), NULL},
      {"a byte past whole frames", Wave(1, 2, 22050, 16, Tone(5)),
       "data chunk of 5 bytes ends inside a sample frame of 4"},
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
