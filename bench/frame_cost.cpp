// What a frame's work costs beside the library's own calls, headless at the
// game's colour depth. Every figure is given as a ratio to one plain blit of
// an 800 x 320 memory bitmap, measured in the same run.

#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "assets.h"
#include "bench_support.h"
#include "play.h"
#include "shell.h"

namespace {

// ---- Recording the library calls a drawing makes -------------------------

struct Call {
  // Tells Replay which library call to issue and Record how to word the label.
  enum Kind { Sprite, MirroredSprite, Text } kind;
  // Null for Text. The picture is borrowed from the game's tables and must outlive the call.
  BITMAP *sprite;
  int x, y;
  int fg, bg;
  std::string text;
  // Filled in by Record once the drawing is over, for the breakdown main prints.
  std::string label;
};

// Points at the list inside Record while a drawing is being recorded and is null otherwise. The
// hooks use it unchecked, so they must not be installed outside that span.
std::vector<Call> *recording = nullptr;
// Keyed by scene and vtable slot, as in "play: hline". A non-empty map at the end makes main
// report a missed goal.
std::map<std::string, int> otherCalls;
// Above zero while the real text renderer runs. That renderer draws into the hooked buffer too,
// and its glyph calls belong to the text call already recorded.
int insideText = 0;
// The hooks forward through the untouched copies, original and originalFont; going through
// buffer's own vtable would lead back into the hooks.
GFX_VTABLE original;
GFX_VTABLE hooked;
FONT_VTABLE originalFont;
FONT_VTABLE hookedFont;
FONT recordingFont;

// Finds the picture by comparing pointers. A single picture is treated as a table of one and gets
// its bare name; a frame gets its index, as in "runningimg[4]".
std::string PictureName(BITMAP *b) {
  struct Named {
    const char *name;
    BITMAP *const *table;
    int count;
  };
  const Named named[] = {{"bg", &bg, 1},
                         {"mainmenu", &mainmenu, 1},
                         {"prologue", &prologue, 1},
                         {"scorescreen", &scorescreen, 1},
                         {"statusbar", &statusbar, 1},
                         {"peasantimg", peasantimg, 3},
                         {"stattueimg", stattueimg, 10},
                         {"runningimg", runningimg, 13},
                         {"shockedimg", shockedimg, 7},
                         {"lightningimg", lightningimg, 3}};
  for (const Named &n : named)
    for (int i = 0; i < n.count; i++)
      if (n.table[i] == b)
        return n.count == 1 ? n.name : std::string(n.name) + "[" + std::to_string(i) + "]";
  return "an unknown picture";
}

// Set by main before each recording, so that Note can tell the scenes apart.
const char *recordingScene = "";

void Note(const char *what) {
  if (!insideText) otherCalls[std::string(recordingScene) + ": " + what]++;
}

// Notes the call, then performs it, so the recorded drawing still leaves its picture in buffer.
void HookedDrawSprite(BITMAP *bmp, BITMAP *sprite, int x, int y) {
  recording->push_back({Call::Sprite, sprite, x, y, 0, 0, "", ""});
  original.draw_sprite(bmp, sprite, x, y);
}
void HookedDrawSpriteHFlip(BITMAP *bmp, BITMAP *sprite, int x, int y) {
  recording->push_back({Call::MirroredSprite, sprite, x, y, 0, 0, "", ""});
  original.draw_sprite_h_flip(bmp, sprite, x, y);
}
void HookedRender(const FONT *f, const char *text, int fg, int bgColour, BITMAP *bmp, int x,
                  int y) {
  // The text is copied into the Call, so it stays valid for Replay after the caller's string is
  // gone.
  recording->push_back({Call::Text, nullptr, x, y, fg, bgColour, text, ""});
  insideText++;
  originalFont.render(f, text, fg, bgColour, bmp, x, y);
  insideText--;
}

// Anything else drawn into buffer is work the game adds of its own.
#define COUNTED(slot, params, args) \
  void Hooked_##slot params {       \
    Note(#slot);                    \
    original.slot args;             \
  }
// Each use defines a function named after its slot: this one is Hooked_putpixel, which notes
// "putpixel" and then calls original.putpixel. The parameters must match the slot's type, or the
// assignment in Record will not compile.
COUNTED(putpixel, (BITMAP * b, int x, int y, int c), (b, x, y, c))
COUNTED(vline, (BITMAP * b, int x, int y1, int y2, int c), (b, x, y1, y2, c))
COUNTED(hline, (BITMAP * b, int x1, int y, int x2, int c), (b, x1, y, x2, c))
COUNTED(hfill, (BITMAP * b, int x1, int y, int x2, int c), (b, x1, y, x2, c))
COUNTED(rectfill, (BITMAP * b, int x1, int y1, int x2, int y2, int c), (b, x1, y1, x2, y2, c))
COUNTED(clear_to_color, (BITMAP * b, int c), (b, c))
COUNTED(draw_256_sprite, (BITMAP * b, BITMAP *s, int x, int y), (b, s, x, y))
COUNTED(draw_sprite_v_flip, (BITMAP * b, BITMAP *s, int x, int y), (b, s, x, y))
COUNTED(draw_sprite_vh_flip, (BITMAP * b, BITMAP *s, int x, int y), (b, s, x, y))
COUNTED(draw_trans_sprite, (BITMAP * b, BITMAP *s, int x, int y), (b, s, x, y))
COUNTED(draw_glyph, (BITMAP * b, const FONT_GLYPH *g, int x, int y, int c, int bgc),
        (b, g, x, y, c, bgc))
COUNTED(draw_character, (BITMAP * b, BITMAP *s, int x, int y, int c, int bgc), (b, s, x, y, c, bgc))
#define COUNTED_BLIT(slot)                                                              \
  COUNTED(slot, (BITMAP * s, BITMAP * d, int sx, int sy, int dx, int dy, int w, int h), \
          (s, d, sx, sy, dx, dy, w, h))
COUNTED_BLIT(blit_from_memory)
COUNTED_BLIT(blit_to_memory)
COUNTED_BLIT(blit_to_self)
COUNTED_BLIT(blit_to_self_forward)
COUNTED_BLIT(blit_to_self_backward)
COUNTED_BLIT(blit_between_formats)
COUNTED_BLIT(masked_blit)
COUNTED(do_stretch_blit,
        (BITMAP * s, BITMAP *d, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh,
         int m),
        (s, d, sx, sy, sw, sh, dx, dy, dw, dh, m))
COUNTED(draw_sprite_ex, (BITMAP * b, BITMAP *s, int x, int y, int m, int f), (b, s, x, y, m, f))

std::vector<Call> Record(void (*draw)()) {
  // Swaps copied tables with hooks into buffer and font, runs the drawing once, then puts the old
  // pointers back. The library's shared tables are never written, so other bitmaps are unaffected
  // and the benchmarks later run without hooks.
  std::vector<Call> calls;
  original = *buffer->vtable;
  // Starting from a full copy keeps the slots that get no hook, and the table's plain data,
  // working as before.
  hooked = original;
  hooked.draw_sprite = HookedDrawSprite;
  hooked.draw_sprite_h_flip = HookedDrawSpriteHFlip;
#define HOOK(slot) hooked.slot = Hooked_##slot
  HOOK(putpixel);
  HOOK(vline);
  HOOK(hline);
  HOOK(hfill);
  HOOK(rectfill);
  HOOK(clear_to_color);
  HOOK(draw_256_sprite);
  HOOK(draw_sprite_v_flip);
  HOOK(draw_sprite_vh_flip);
  HOOK(draw_trans_sprite);
  HOOK(draw_glyph);
  HOOK(draw_character);
  HOOK(blit_from_memory);
  HOOK(blit_to_memory);
  HOOK(blit_to_self);
  HOOK(blit_to_self_forward);
  HOOK(blit_to_self_backward);
  HOOK(blit_between_formats);
  HOOK(masked_blit);
  HOOK(do_stretch_blit);
  HOOK(draw_sprite_ex);
#undef HOOK
  originalFont = *font->vtable;
  hookedFont = originalFont;
  hookedFont.render = HookedRender;
  // The copy shares the glyph data with the game's font; its vtable pointer is what differs.
  recordingFont = *font;
  recordingFont.vtable = &hookedFont;

  FONT *gameFont = font;
  GFX_VTABLE *bufferVtable = buffer->vtable;
  font = &recordingFont;
  buffer->vtable = &hooked;
  recording = &calls;
  draw();
  recording = nullptr;
  buffer->vtable = bufferVtable;
  font = gameFont;

  // Labels are made after the hooks are gone. One longer than 95 characters is cut by snprintf,
  // which affects the printout and nothing else.
  for (Call &c : calls) {
    char text[96];
    if (c.kind == Call::Text)
      snprintf(text, sizeof text, "text \"%s\" at (%d,%d)", c.text.c_str(), c.x, c.y);
    else
      snprintf(text, sizeof text, "%s %s at (%d,%d)",
               c.kind == Call::Sprite ? "draw_sprite" : "draw_sprite_h_flip",
               PictureName(c.sprite).c_str(), c.x, c.y);
    c.label = text;
  }
  return calls;
}

// The same library call the drawing made, issued on its own. A number is
// drawn as PrintNumber draws it: both colours made, then the text.
void Replay(const Call &c) {
  switch (c.kind) {
    case Call::Sprite:
      draw_sprite(buffer, c.sprite, c.x, c.y);
      break;
    case Call::MirroredSprite:
      draw_sprite_h_flip(buffer, c.sprite, c.x, c.y);
      break;
    case Call::Text: {
      // These two colours are not passed on, since the text uses the recorded c.fg and c.bg. They
      // are made for their cost, and DoNotOptimize keeps the compiler from dropping them.
      int textBackground = makecol(232, 242, 151);
      int black = makecol(0, 0, 0);
      benchmark::DoNotOptimize(textBackground);
      benchmark::DoNotOptimize(black);
      textout_ex(buffer, font, c.text.c_str(), c.x, c.y, c.fg, c.bg);
      break;
    }
  }
}

// ---- Scenes -----------------------------------------------------------------

void SetMainMenu() {
  menu->ResetMenu();
  menu->screen = MainMenu;
}
void SetPrologue() {
  menu->ResetMenu();
  menu->screen = Prologue;
}
void SetScoreScreen() {
  menu->ResetMenu();
  menu->screen = ScoreScreen;
  score = 1234;
}
void SetPlay() {
  // SetPlayScene leaves the pointer alone, so it is put here on the bolt's position, x 200 and y
  // 150, with the button down to agree with the held state.
  SetPlayScene();
  mouse_x = PlaySceneX;
  mouse_y = 150;
  mouse_b = 1;
}
void DrawPlay() {
  DrawPlayField();
  DrawPlayNumbers();
}

// One drawing to measure. main fills calls and sizes callSeconds to match, so entry i of one
// belongs to entry i of the other; Drawing then adds to callSeconds and rounds.
struct Scene {
  const char *name;
  const char *drawing;
  void (*set)();
  void (*draw)();
  std::vector<Call> calls;
  // Time spent in each call over every round, for the breakdown.
  std::vector<double> callSeconds;
  // The library may run a benchmark function several times, for calibration and repetitions. This
  // adds up over every such run, as callSeconds does, so their quotient is a true average.
  long rounds;
};

// main hands the address of each element to its benchmark, so the vector must not grow or be
// reordered after registration.
std::vector<Scene> scenes = {
    {"play", "DrawPlayField + DrawPlayNumbers", SetPlay, DrawPlay, {}, {}, 0},
    {"main_menu", "DrawMenu, main menu", SetMainMenu, DrawMenu, {}, {}, 0},
    {"prologue", "DrawMenu, prologue", SetPrologue, DrawMenu, {}, {}, 0},
    {"score_screen", "DrawMenu, score screen", SetScoreScreen, DrawMenu, {}, {}, 0},
};

// ---- Benchmarks -------------------------------------------------------------

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Two memory bitmaps at buffer's depth for the unit.
BITMAP *unitFrom = nullptr, *unitTo = nullptr;

void Unit(benchmark::State &state) {
  for (auto _ : state) {
    blit(unitFrom, unitTo, 0, 0, 0, 0, 800, 320);
    benchmark::ClobberMemory();
  }
}

// The scene's objects as SetPlayScene leaves them, copied back each time.
struct SavedPlay {
  // The members share their names with the game's globals, hence the :: on the global side.
  // Objects are copied by value, so the saver must be built after the scene is set.
  std::vector<Peasant> peasants;
  Stattue stattue;
  Lightning lightning;
  int gameProgress, enemyDelay, mb, mouseReleased, mouseStillPressed, score;

  SavedPlay() : stattue(*::stattue), lightning(*::lightning) {
    for (int i = 0; i < numberOfPeasants; i++) peasants.push_back(*::peasants[i]);
    gameProgress = ::gameProgress;
    enemyDelay = ::enemyDelay;
    mb = ::mb;
    mouseReleased = ::mouseReleased;
    mouseStillPressed = ::mouseStillPressed;
    score = ::score;
  }
  void Restore() const {
    for (int i = 0; i < numberOfPeasants; i++) *::peasants[i] = peasants[i];
    *::stattue = stattue;
    *::lightning = lightning;
    ::gameProgress = gameProgress;
    ::enemyDelay = enemyDelay;
    ::mb = mb;
    ::mouseReleased = mouseReleased;
    ::mouseStillPressed = mouseStillPressed;
    ::score = score;
  }
};

// PlayTick changes the scene, so without the restore each iteration would time a different state.
// The restore is inside the timed loop; main subtracts RestoreOnly to get the tick alone.
void PlayTickWithRestore(benchmark::State &state) {
  SetPlay();
  SavedPlay saved;
  for (auto _ : state) {
    saved.Restore();
    PlayTick();
    benchmark::ClobberMemory();
  }
}

void RestoreOnly(benchmark::State &state) {
  SetPlay();
  SavedPlay saved;
  for (auto _ : state) {
    saved.Restore();
    benchmark::ClobberMemory();
  }
}

// Each round: the game's drawing, then the same library calls one by one,
// each timed alone. Taking turns in one loop, both meet the same machine,
// caches and memory; the round's time is the game's drawing.
void Drawing(benchmark::State &state, Scene *scene) {
  // Setting the scene once is enough if the drawing leaves the game's state as it found it; a
  // drawing that changed the state would part from its recorded calls.
  scene->set();
  double callsSeconds = 0;
  for (auto _ : state) {
    Clock::time_point b = Clock::now();
    scene->draw();
    Clock::time_point c = Clock::now();
    for (size_t i = 0; i < scene->calls.size(); i++) {
      Clock::time_point p = Clock::now();
      Replay(scene->calls[i]);
      Clock::time_point q = Clock::now();
      double d = Seconds(p, q);
      callsSeconds += d;
      scene->callSeconds[i] += d;
    }
    benchmark::ClobberMemory();
    // Only the span from b to c is reported as the round's time. The replays and their clock reads
    // stay out of it and are summed separately.
    state.SetIterationTime(Seconds(b, c));
  }
  scene->rounds += state.iterations();
  // kAvgIterations divides by the number of rounds, so calls_us is microseconds per round, the
  // same measure as Repetition::micros, and the two can be divided directly.
  state.counters["calls_us"] =
      benchmark::Counter(callsSeconds * 1e6, benchmark::Counter::kAvgIterations);
}

// ---- Summary ----------------------------------------------------------------

// Keeps every repetition for the summary and shows only the aggregates when
// there are repetitions.
class Collector : public benchmark::ConsoleReporter {
 public:
  struct Repetition {
    double micros;  // wall time per iteration
    std::map<std::string, double> counters;
  };
  // Keyed by the name given at registration, without the suffixes the library adds for options
  // such as manual time, so main can look up "drawing/play" as it stands.
  std::map<std::string, std::vector<Repetition>> runs;

  void ReportRuns(const std::vector<Run> &reports) override {
    std::vector<Run> shown;
    bool aggregates = false;
    for (const Run &r : reports) aggregates = aggregates || r.run_type == Run::RT_Aggregate;
    for (const Run &r : reports) {
      if (!aggregates || r.run_type == Run::RT_Aggregate) shown.push_back(r);
      // Aggregates would be counted as extra repetitions and a failed run has no usable time, so
      // neither is stored.
      if (r.error_occurred || r.run_type == Run::RT_Aggregate) continue;
      Repetition rep;
      rep.micros = r.GetAdjustedRealTime() * Multiplier(r.time_unit);
      for (auto &kv : r.counters) rep.counters[kv.first] = kv.second.value;
      runs[r.run_name.function_name].push_back(rep);
    }
    ConsoleReporter::ReportRuns(shown);
  }

  // False when a filter on the command line left the benchmark out. Ask this before Fastest or
  // Median, whose at() throws for an unknown name.
  bool Has(const std::string &name) const { return runs.count(name) > 0; }
  // The fastest repetition: on a shared machine a disturbance only adds time.
  const Repetition &Fastest(const std::string &name) const {
    const std::vector<Repetition> &v = runs.at(name);
    return *std::min_element(v.begin(), v.end(), [](const Repetition &a, const Repetition &b) {
      return a.micros < b.micros;
    });
  }
  // The median over the repetitions of a figure each repetition gives.
  template <typename F>
  double Median(const std::string &name, F figure) const {
    // With 15 repetitions this is the sorted value at index 7; with 4 it is the mean of those at
    // indexes 1 and 2.
    std::vector<double> v;
    for (const Repetition &r : runs.at(name)) v.push_back(figure(r));
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  }

 private:
  // Factor that turns a time in the given unit into microseconds: 2 ms becomes 2 x 1e3 = 2000.
  // Seconds fall to the default.
  static double Multiplier(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond:
        return 1e-3;
      case benchmark::kMicrosecond:
        return 1.0;
      case benchmark::kMillisecond:
        return 1e3;
      default:
        return 1e6;
    }
  }
};

// Heap allocations over whole frames, as the loops run them, with a press now
// and then so the bolt and the strike sound take their turns.
long CountAllocations(void (*setup)(), void (*frame)(), int frames, int resetEvery) {
  // The setups run while the counter is disarmed, so what they allocate is not charged to a frame.
  long total = 0;
  setup();
  for (int i = 0; i < frames; i++) {
    if (i > 0 && i % resetEvery == 0) setup();
    // The button is down for the last quarter of each cycle: with resetEvery 60, in frames 46 to
    // 59. The menu runs use 1000 with 500 frames, so they never press and are set up once.
    mouse_b = (i % resetEvery) > resetEvery * 3 / 4 ? 1 : 0;
    heap::Arm();
    frame();
    heap::Disarm();
    total += heap::OnThisThread();
  }
  return total;
}

void SetMainMenuPointer() {
  SetMainMenu();
  mouse_x = 10;
  mouse_y = 10;
}
void SetScoreScreenPointer() {
  SetScoreScreen();
  mouse_x = 10;
  mouse_y = 10;
}

// Kept beyond HeapCheck because main prints it again in the summary.
char heapLine[160];

// No graphics mode is set in a headless run, so a memory bitmap stands in as screen for the
// whole-frame functions. It is cleared to null afterwards so that nothing keeps a pointer to the
// freed bitmap.
int HeapCheck() {
  screen = create_bitmap(800, 320);
  const int frames = 500;
  long mainMenu = CountAllocations(SetMainMenuPointer, MenuFrame, frames, 1000);
  long scoreScreen = CountAllocations(SetScoreScreenPointer, MenuFrame, frames, 1000);
  long play = CountAllocations(SetPlay, PlayFrame, frames, 60);
  destroy_bitmap(screen);
  screen = nullptr;
  snprintf(heapLine, sizeof heapLine,
           "heap allocations in %d whole frames each: main menu %ld, score screen %ld, play %ld",
           frames, mainMenu, scoreScreen, play);
  printf("%s\n", heapLine);
  return mainMenu + scoreScreen + play == 0 ? 0 : 1;
}

void Add(benchmark::internal::Benchmark *b) {
  b->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", [](const std::vector<double> &v) {
    return *std::min_element(v.begin(), v.end());
  });
}

const char *Verdict(bool ok) { return ok ? "ok" : "MISSED"; }

}  // namespace

// The order matters: directory, library, colour depth, pictures, objects, then the checks, the
// recordings and the timings. A failed setup or an unknown flag returns 2; a missed goal shows in
// the printed text and leaves the status at 0.
int main(int argc, char **argv) {
  EnterRunDir();
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return 2;
  // Must precede LoadAssets, since the library converts pictures to the current colour depth as it
  // loads them.
  set_color_depth(32);
  char message[600];
  if (!LoadAssets(message, sizeof message)) {
    fprintf(stderr, "%s\n", message);
    return 2;
  }
  CreateObjects();
  // A fixed seed gives each run the same sequence from rand.
  srand(1);

  printf("headless, SYSTEM_NONE, memory bitmaps\n");
  int depthMismatches = ReportDepths(stdout, 32);
  int heapFaults = HeapCheck();

  // Many short repetitions unless told otherwise: the others show how much the
  // machine disturbs the run.
  std::vector<char *> args(argv, argv + argc);
  // Matches by prefix, so "--benchmark_repetitions=3" counts as given and the default is left out.
  auto Given = [&](const char *flag) {
    for (int i = 1; i < argc; i++)
      if (strncmp(argv[i], flag, strlen(flag)) == 0) return true;
    return false;
  };
  static char repetitions[] = "--benchmark_repetitions=15";
  static char minTime[] = "--benchmark_min_time=0.03";
  if (!Given("--benchmark_repetitions")) args.push_back(repetitions);
  if (!Given("--benchmark_min_time")) args.push_back(minTime);
  // Counted before the closing null is added, as argv expects. args must not grow after argv is
  // taken from it, because growth could move the array.
  argc = (int)args.size();
  args.push_back(nullptr);
  argv = args.data();
  // Initialize removes the flags it knows from argv; what is left over is a mistake and stops the
  // run.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

  int depth = bitmap_color_depth(buffer);
  unitFrom = create_bitmap_ex(depth, 800, 320);
  unitTo = create_bitmap_ex(depth, 800, 320);
  blit(bg, unitFrom, 0, 0, 0, 0, 800, 320);

  Add(benchmark::RegisterBenchmark("unit/blit_800x320", Unit));
  Add(benchmark::RegisterBenchmark("PlayTick/with_restore", PlayTickWithRestore));
  Add(benchmark::RegisterBenchmark("PlayTick/restore_only", RestoreOnly));
  // Recording takes place here, before a single benchmark runs, so Drawing finds its calls ready
  // and times the library without the hooks.
  for (Scene &s : scenes) {
    s.set();
    recordingScene = s.name;
    s.calls = Record(s.draw);
    s.callSeconds.assign(s.calls.size(), 0.0);
    Add(benchmark::RegisterBenchmark((std::string("drawing/") + s.name).c_str(), Drawing, &s)
            ->UseManualTime());
  }

  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  bool allOk = depthMismatches == 0 && heapFaults == 0;
  const Collector &c = collector;
  // A filter may have left the unit out, and without it no ratio can be formed.
  if (!c.Has("unit/blit_800x320")) return 0;
  double unit = c.Fastest("unit/blit_800x320").micros;
  {
    printf("\nwall time of the fastest repetition; ratio to the unit\n");
    printf("%-48s %9.2f us  %7.3f\n", "unit: blit of one 800 x 320 memory bitmap", unit, 1.0);
    if (c.Has("PlayTick/with_restore") && c.Has("PlayTick/restore_only")) {
      double upper = c.Fastest("PlayTick/with_restore").micros;
      double tick = upper - c.Fastest("PlayTick/restore_only").micros;
      // The goal is judged on the time with the restore included, so noise in the subtraction
      // cannot make it pass. With a unit of 50 us, the limit is 1 us.
      bool ok = upper / unit < 0.02;
      allOk = allOk && ok;
      printf("%-48s %9.3f us  %7.4f  (%.4f with the restore; goal < 0.02: %s)\n",
             "PlayTick, 30 peasants out, bolt striking", tick, tick / unit, upper / unit,
             Verdict(ok));
    }
  }
  for (Scene &s : scenes) {
    std::string name = std::string("drawing/") + s.name;
    if (!c.Has(name)) continue;
    // The ratio to the calls within each repetition, from the same loop.
    auto ToCalls = [](const Collector::Repetition &r) {
      // Above 1 is what the game adds to its library calls: 103 us of drawing against 100 us of
      // calls gives 1.03, within the 1.05 allowed.
      return r.micros / r.counters.at("calls_us");
    };
    const Collector::Repetition &fastest = c.Fastest(name);
    double toCalls = c.Median(name, ToCalls);
    bool ok = toCalls <= 1.05;
    // The menu scenes print their verdict too, but the play scene alone counts toward the final
    // result.
    if (std::string(s.name) == "play") allOk = allOk && ok;
    printf("\n%-48s %9.2f us  %7.3f\n", s.drawing, fastest.micros, fastest.micros / unit);
    printf(
        "%-48s %9.2f us  %7.3f  (drawing / calls %.3f; goal <= 1.05: %s)\n",
        ("  its " + std::to_string(s.calls.size()) + " library calls one by one, summed").c_str(),
        fastest.counters.at("calls_us"), fastest.counters.at("calls_us") / unit, toCalls,
        Verdict(ok));
    // The costliest calls, as averaged over every round.
    std::vector<size_t> order(s.calls.size());
    // Indexes are sorted rather than the calls themselves, which keeps calls and callSeconds
    // matched.
    for (size_t i = 0; i < order.size(); i++) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return s.callSeconds[a] > s.callSeconds[b]; });
    double others = 0;
    for (size_t k = 0; k < order.size(); k++) {
      // For example, 0.003 s summed over 1000 rounds is 3 us a round. The max avoids a division by
      // zero when no round was run.
      double us = s.callSeconds[order[k]] * 1e6 / (double)std::max(1L, s.rounds);
      if (k < 4)
        printf("    %-44s %9.2f us\n", s.calls[order[k]].label.c_str(), us);
      else
        others += us;
    }
    // The first four calls have lines of their own; with four or fewer there is no remainder to
    // print.
    if (order.size() > 4)
      printf("    %-44s %9.2f us\n", ("the other " + std::to_string(order.size() - 4)).c_str(),
             others);
  }
  if (!otherCalls.empty()) {
    printf("\ndrawing calls other than masked sprites and text:");
    for (auto &kv : otherCalls) printf(" %s x%d", kv.first.c_str(), kv.second);
    printf("\n");
    allOk = false;
  } else {
    printf("\nno drawing into buffer besides the masked sprites and the numbers\n");
  }
  printf("%s (goal 0)\n", heapLine);
  printf("ratios are medians over the repetitions; %s\n",
         allOk ? "all goals met" : "some goal missed");
  destroy_bitmap(unitFrom);
  destroy_bitmap(unitTo);
  return 0;
}
