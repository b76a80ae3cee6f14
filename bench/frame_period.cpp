// The real frames in a real window: the library started as the game starts
// it, MenuFrame and PlayFrame run as the loops run them, and beside them the
// same work without the rest, so the period can be held against
// 14 ms + drawing + presentation. Run by frame_period.sh in an X server of
// its own.

#include <allegro.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

#include "assets.h"
#include "bench_support.h"
#include "datafile.h"
#include "play.h"
#include "shell.h"
#include "wave.h"

#ifdef ALLEGRO_UNIX
// The timer driver's own rest, exported by the library.
extern "C" void _unix_rest(unsigned int, void (*)(void));
#endif

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::micro>(b - a).count();
}

struct Stats {
  std::vector<double> v;
  void Add(double x) { v.push_back(x); }
  double Mean() const {
    double s = 0;
    for (double x : v) s += x;
    return v.empty() ? 0 : s / v.size();
  }
  double Pct(double p) const {
    if (v.empty()) return 0;
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s[std::min(s.size() - 1, (size_t)(p * (s.size() - 1) + 0.5))];
  }
  void Print(const char *label) const {
    printf("  %-40s mean %9.1f  median %9.1f  p1 %9.1f  p99 %9.1f  max %9.1f us\n", label, Mean(),
           Pct(0.5), Pct(0.01), Pct(0.99), Pct(1.0));
  }
};

// The rest's own bookkeeping, without the rest, which is timed apart.
void PaceCounters() {
  ticks += 1;
  resting = 0;
}

struct Mode {
  const char *name;
  void (*frame)();
  void (*before)();
  void (*after)();
  void (*between)(int i);  // untimed, before frame i
};

void KeepMenu(int) {}
// The scene again every 5 frames: all peasants stay out and the bolt keeps
// cycling through its pictures. The kinds of frame take turns in threes, so
// each meets every phase of the bolt alike.
void KeepPlay(int i) {
  if (i % 5 == 0) SetPlayScene();
}

struct Result {
  Stats period, before, after, rest, backToBack;
  long allocationsHere = 0, allocationsElsewhere = 0;
};

// The three kinds of frame take turns, so that whatever else the machine is
// doing weighs on each alike.
Result Measure(const Mode &m, int frames) {
  Result r;
  for (int i = 0; i < 30; i++) {
    m.between(i);
    m.frame();
  }
  for (int i = 0; i < 3 * frames; i++) {
    m.between(i);
    if (i % 3 == 0) {
      // The real frame.
      heap::Arm();
      Clock::time_point a = Clock::now();
      m.frame();
      Clock::time_point b = Clock::now();
      heap::Disarm();
      r.allocationsHere += heap::OnThisThread();
      r.allocationsElsewhere += heap::OnOtherThreads();
      r.period.Add(Micros(a, b));
    } else if (i % 3 == 1) {
      // The same steps in the same order, each part timed alone, the rest too.
      Clock::time_point a = Clock::now();
      m.before();
      PaceCounters();
      Clock::time_point b = Clock::now();
      rest_callback(14, rest1);
      Clock::time_point c = Clock::now();
      m.after();
      Clock::time_point d = Clock::now();
      r.before.Add(Micros(a, b));
      r.rest.Add(Micros(b, c));
      r.after.Add(Micros(c, d));
    } else {
      // And with no rest at all: the drawing and presentation alone.
      Clock::time_point a = Clock::now();
      m.before();
      PaceCounters();
      m.after();
      Clock::time_point b = Clock::now();
      r.backToBack.Add(Micros(a, b));
    }
  }
  return r;
}

void Report(const Mode &m, const Result &r, int frames, bool *allOk) {
  printf("\n%s: %d frames of each kind\n", m.name, frames);
  r.period.Print("frame period (the real frame)");
  r.before.Print("work before the rest");
  r.rest.Print("rest_callback(14, rest1) alone");
  r.after.Print("work after the rest");
  r.backToBack.Print("drawing + presentation, back to back");
  double work = r.before.Mean() + r.after.Mean();
  double expected = 14000.0 + work;
  double expectedB2B = 14000.0 + r.backToBack.Mean();
  double period = r.period.Mean();
  printf("  period %.1f us against 14 ms + work %.1f us = %.1f us: %+.2f %%\n", period, work,
         expected, 100.0 * (period / expected - 1));
  printf("  period %.1f us against 14 ms + back-to-back work %.1f us = %.1f us: %+.2f %%\n", period,
         r.backToBack.Mean(), expectedB2B, 100.0 * (period / expectedB2B - 1));
  printf("  the rest overshoots 14 ms by %.1f us on average (median %.1f)\n",
         r.rest.Mean() - 14000.0, r.rest.Pct(0.5) - 14000.0);
  bool counted = r.allocationsHere >= 0;
  if (counted)
    printf(
        "  heap allocations during the real frames: %ld on the game's thread, %ld on the "
        "library's other threads\n",
        r.allocationsHere, r.allocationsElsewhere);
  else
    printf("  heap allocations: not counted here\n");
  bool ok = period <= expected * 1.02 && period <= expectedB2B * 1.02 &&
            (!counted || r.allocationsHere == 0);
  printf("  goal (within 2 %% of 14 ms + drawing + presentation%s): %s\n",
         counted ? ", no allocation" : "", ok ? "ok" : "MISSED");
  *allOk = *allOk && ok;
}

}  // namespace

int main(int argc, char **argv) {
  int frames = argc > 1 ? atoi(argv[1]) : 1000;
  EnterRunDir();

  // From the launcher's clock reading, when it gives one, to here: the loading
  // and linking of the program and its libraries.
  double launchToMain = -1;
  if (const char *launched = getenv("VELDRAK_LAUNCHED_NS")) {
    double now = std::chrono::duration<double, std::nano>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    launchToMain = (now - atof(launched)) / 1e6;
  }
  // The game's own start-up, step by step, each step timed.
  Clock::time_point t0 = Clock::now();
  std::vector<std::pair<const char *, double>> steps;
  auto Step = [&](const char *name) {
    static Clock::time_point last = t0;
    Clock::time_point now = Clock::now();
    steps.push_back({name, Micros(last, now) / 1000.0});
    last = now;
  };
  if (allegro_init() != 0) return StartupFailed("Cannot start the Allegro library.");
  Step("allegro_init");
  if (install_keyboard() != 0) return StartupFailed("Cannot use the keyboard.");
  if (install_mouse() < 0) return StartupFailed("Cannot use the mouse.");
  if (install_timer() != 0) return StartupFailed("Cannot start the timer.");
  Step("install_keyboard, install_mouse, install_timer");
  set_color_depth(32);
  if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 800, 320, 0, 0) != 0)
    return StartupFailed("Cannot open an 800 x 320 window at 32-bit colour.");
  Step("set_gfx_mode");
  srand(time(NULL));
  if (install_sound(DIGI_AUTODETECT, MIDI_NONE, "") != 0)
    return StartupFailed("Error initializing sound system");
  Step("install_sound");
  char message[600];
  if (!LoadAssets(message, sizeof message)) return StartupFailed(message);
  Step("LoadAssets");
  CreateObjects();
  score = 0;
  gameRunning = 1;
  set_mouse_sprite(mousecursor);
  install_int(timer1, 1000);
  show_mouse(screen);
  Step("objects, pointer, meter");
  MenuFrame();
  Step("the first MenuFrame");

  if (launchToMain >= 0) printf("start-up, from the launch to main: %.1f ms\n", launchToMain);
  printf("start-up from main, step by step (ms):");
  double total = 0;
  for (auto &st : steps) {
    printf(" %s %.1f;", st.first, st.second);
    total += st.second;
  }
  printf(" in all %.1f\n", total);
  {
    // LoadAssets again piece by piece, on a warm cache, to show where its time
    // goes, with the library's own load_datafile of the same file beside it:
    // the fastest of a few tries of each, since a disturbance only adds time.
    const int Tries = 15;
    double best[5] = {1e9, 1e9, 1e9, 1e9, 1e9};
    for (int t = 0; t < Tries; t++) {
      char why[256];
      Bytes wave;
      Blocks file;
      Clock::time_point a = Clock::now();
      ReadWholeFile(waveName, MaxWaveBytes, wave, why, sizeof why);
      CheckWave(wave, why, sizeof why);
      Clock::time_point b = Clock::now();
      SAMPLE *s = LoadCheckedWave(wave);
      Clock::time_point c = Clock::now();
      ReadWholeFile(datafileName, MaxDatafileBytes, file, why, sizeof why);
      CheckDatafile(file, why, sizeof why);
      Clock::time_point d = Clock::now();
      DATAFILE *df = LoadCheckedDatafile(file);
      Clock::time_point e = Clock::now();
      unload_datafile(df);
      destroy_sample(s);
      Clock::time_point f = Clock::now();
      df = load_datafile(datafileName);
      Clock::time_point g = Clock::now();
      unload_datafile(df);
      const double took[5] = {Micros(a, b), Micros(b, c), Micros(c, d), Micros(d, e), Micros(f, g)};
      for (int i = 0; i < 5; i++) best[i] = std::min(best[i], took[i] / 1000);
    }
    printf(
        "  within LoadAssets, fastest of %d (ms): reading and CheckWave %.1f; load_wav_pf %.1f; "
        "reading and CheckDatafile %.1f; LoadCheckedDatafile %.1f; the library's own "
        "load_datafile %.1f\n",
        Tries, best[0], best[1], best[2], best[3], best[4]);
  }

  printf("graphics: %s; desktop depth %d; screen depth %d\n", gfx_driver ? gfx_driver->name : "?",
         desktop_color_depth(), bitmap_color_depth(screen));
#ifdef ALLEGRO_UNIX
  bool unixRest = timer_driver && timer_driver->rest == _unix_rest;
#else
  bool unixRest = false;
#endif
  printf("timer: %s; its rest is %s\n", timer_driver ? timer_driver->name : "?",
         unixRest ? "the busy wait on gettimeofday (_unix_rest)"
                  : (timer_driver && timer_driver->rest ? "its own" : "the 1 ms timer poll"));
  printf("sound: %s\n", digi_driver ? digi_driver->name : "?");
  int depthMismatches = ReportDepths(stdout, bitmap_color_depth(screen));

  // The pointer where the play scene's bolt hangs, off every menu button.
  position_mouse(PlaySceneX, 150);
  rest(100);

  bool allOk = depthMismatches == 0;
  Mode menuMode = {"menu frames (main menu)", MenuFrame, MenuFrameBeforeRest, Present, KeepMenu};
  Result menuResult = Measure(menuMode, frames);
  Report(menuMode, menuResult, frames, &allOk);

  // As the prologue's continue button leaves things for the first play frame.
  menu->startGame = 1;
  gameState = 1;
  mouseStillPressed = 1;
  Mode playMode = {"play frames (30 peasants out, bolt cycling)", PlayFrame, PlayFrameBeforeRest,
                   PlayFrameAfterRest, KeepPlay};
  Result playResult = Measure(playMode, frames);
  Report(playMode, playResult, frames, &allOk);
  printf("\n%s\n", allOk ? "all goals met" : "some goal missed");

  DestroyObjects();
  destroy_sample(strikeSample);
  set_mouse_sprite(NULL);
  unload_datafile(data);
  DestroyFrames();
  allegro_exit();
  return 0;
}
END_OF_MAIN()
