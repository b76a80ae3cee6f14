// Running the loader on a file in a child process, and the copies the checks
// are tried on: the shared part of the datafile's and the wave's tests. Each
// damaged file is checked, and loaded when it passes, in a child of its own,
// since the point is what the library does with it.
//
// test_damage_sweep.cpp includes both tests with VELDRAK_SWEEP set to run the
// same sweeps over many more copies.
#ifndef VELDRAK_CHECK_RUNNER_H
#define VELDRAK_CHECK_RUNNER_H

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
#include "headless.h"
#include "wave.h"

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
    snprintf(scratch, sizeof scratch, "/tmp/veldrak-loadcheck-XXXXXX");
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

struct EdgeCase {
  std::string name;
  std::string bytes;
  const char *refusal;  // the whole phrase; NULL: it passes and loads
};

// Where two loaded datafiles differ, or "" when every object has the same
// type and size and the same pixels or bytes: the game's load beside the
// library's own load_datafile.
std::string Difference(const DATAFILE *ours, const DATAFILE *theirs,
                       const std::string &where = "") {
  for (int i = 0;; i++) {
    std::string at = where + (where.empty() ? "object " : "/") + std::to_string(i);
    if (ours[i].type != theirs[i].type) return at + ": type differs";
    if (ours[i].type == DAT_END) return "";
    if (ours[i].size != theirs[i].size)
      return at + ": " + std::to_string(ours[i].size) + " bytes against " +
             std::to_string(theirs[i].size);
    if (ours[i].type == DAT_FILE) {
      std::string inner =
          Difference((const DATAFILE *)ours[i].dat, (const DATAFILE *)theirs[i].dat, at);
      if (!inner.empty()) return inner;
    } else if (ours[i].type == DAT_BITMAP) {
      BITMAP *a = (BITMAP *)ours[i].dat, *b = (BITMAP *)theirs[i].dat;
      if (a->w != b->w || a->h != b->h || bitmap_color_depth(a) != bitmap_color_depth(b))
        return at + ": bitmaps of different shapes";
      for (int y = 0; y < a->h; y++)
        for (int x = 0; x < a->w; x++)
          if (getpixel(a, x, y) != getpixel(b, x, y))
            return at + ": pixel " + std::to_string(x) + "," + std::to_string(y) + " differs";
    } else if (ours[i].size && memcmp(ours[i].dat, theirs[i].dat, ours[i].size) != 0) {
      return at + ": bytes differ";
    }
  }
}

// Running the library on a file in a child process.

enum Outcome { Loaded, Rejected, LoadFailed, LoadedOtherwise, Crashed, Hung };

const char *OutcomeName(Outcome o) {
  switch (o) {
    case Loaded:
      return "checked and loaded";
    case Rejected:
      return "rejected by the check";
    case LoadFailed:
      return "not loaded, though not found damaged";
    case LoadedOtherwise:
      return "loaded otherwise than the library's load_datafile loads it";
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
  // What passed is safe for the library's own loader, and must come out as it
  // would: else the check walked other bytes than the load read.
  bool same = true;
  if (dat) {
    DATAFILE *theirs = load_datafile(path.c_str());
    same = theirs && Difference(dat, theirs).empty();
  }
  unlink(path.c_str());
  _exit(fault == FileOk ? (same ? 10 : 13) : fault == FileDamaged ? 11 : 12);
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
      else if (WIFEXITED(status) && WEXITSTATUS(status) == 13)
        o = LoadedOtherwise;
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
    // Word for word: the refusal is what the player reads.
    if (c.refusal) EXPECT_STREQ(why, c.refusal) << c.name;
    const std::string &bytes = c.bytes;
    jobs.push_back({c.name, [&bytes] { return bytes; }});
  }
  std::vector<Result> results = RunAll(jobs, kind);
  for (size_t i = 0; i < results.size(); i++)
    EXPECT_EQ(results[i].outcome, cases[i].refusal ? Rejected : Loaded)
        << cases[i].name << ": " << OutcomeName(results[i].outcome);
}

// Each case refused by the check alone, its words holding the expected phrase:
// the damage that no rule's edge reaches, told apart by what it says.
void ExpectRefusedSaying(const std::vector<EdgeCase> &cases, Kind kind) {
  for (const EdgeCase &c : cases) {
    char why[256] = "";
    int passed = kind == DatafileKind ? CheckDatafileBytes(c.bytes, why, sizeof why)
                                      : CheckWaveBytes(c.bytes, why, sizeof why);
    EXPECT_EQ(passed, 0) << c.name;
    EXPECT_NE(strstr(why, c.refusal), nullptr)
        << c.name << ": expected \"" << c.refusal << "\" in \"" << why << "\"";
  }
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

}  // namespace

#endif
