// What a frame's work costs beside the library's own calls, headless at the
// game's colour depth. Every figure is given as a ratio to one plain blit of
// an 800 x 320 memory bitmap, measured in the same run.

#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <benchmark/benchmark.h>

#include <cerrno>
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
  enum Kind { Sprite, MirroredSprite, Text } kind;
  BITMAP *sprite;
  int x, y;
  int fg, bg;
  std::string text;
  std::string label;
};

std::vector<Call> *recording = nullptr;
std::map<std::string, int> otherCalls;
int insideText = 0;
GFX_VTABLE original;
GFX_VTABLE hooked;
FONT_VTABLE originalFont;
FONT_VTABLE hookedFont;
FONT recordingFont;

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

const char *recordingScene = "";

void Note(const char *what) {
  if (!insideText) otherCalls[std::string(recordingScene) + ": " + what]++;
}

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
  recording->push_back({Call::Text, nullptr, x, y, fg, bgColour, text, ""});
  insideText++;
  originalFont.render(f, text, fg, bgColour, bmp, x, y);
  insideText--;
}

// Anything else drawn into buffer is work the game adds of its own.
#define COUNTED(slot, params, args)      \
  void Hooked_##slot params {            \
    Note(#slot);                         \
    original.slot args;                  \
  }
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
#define COUNTED_BLIT(slot)                                                                  \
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
  std::vector<Call> calls;
  original = *buffer->vtable;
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

  for (Call &c : calls) {
    char text[96];
    if (c.kind == Call::Text)
      snprintf(text, sizeof text, "textprintf_ex \"%s\" at (%d,%d)", c.text.c_str(), c.x, c.y);
    else
      snprintf(text, sizeof text, "%s %s at (%d,%d)",
               c.kind == Call::Sprite ? "draw_sprite" : "draw_sprite_h_flip",
               PictureName(c.sprite).c_str(), c.x, c.y);
    c.label = text;
  }
  return calls;
}

// The same library call the drawing made, issued on its own. A number is
// drawn as PrintNumber draws it: both colours made, then the formatted text.
void Replay(const Call &c) {
  switch (c.kind) {
    case Call::Sprite:
      draw_sprite(buffer, c.sprite, c.x, c.y);
      break;
    case Call::MirroredSprite:
      draw_sprite_h_flip(buffer, c.sprite, c.x, c.y);
      break;
    case Call::Text: {
      int textBackground = makecol(232, 242, 151);
      int black = makecol(0, 0, 0);
      benchmark::DoNotOptimize(textBackground);
      benchmark::DoNotOptimize(black);
      textprintf_ex(buffer, font, c.x, c.y, c.fg, c.bg, "%i", atoi(c.text.c_str()));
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
  SetPlayScene();
  mouse_x = PlaySceneX;
  mouse_y = 150;
  mouse_b = 1;
}
void DrawPlay() {
  DrawPlayField();
  DrawPlayNumbers();
}

struct Scene {
  const char *name;
  const char *drawing;
  void (*set)();
  void (*draw)();
  std::vector<Call> calls;
};

std::vector<Scene> scenes = {
    {"play", "DrawPlayField + DrawPlayNumbers", SetPlay, DrawPlay, {}},
    {"main_menu", "DrawMenu, main menu", SetMainMenu, DrawMenu, {}},
    {"prologue", "DrawMenu, prologue", SetPrologue, DrawMenu, {}},
    {"score_screen", "DrawMenu, score screen", SetScoreScreen, DrawMenu, {}},
};

// ---- Benchmarks -------------------------------------------------------------

void Unit(benchmark::State &state) {
  int depth = bitmap_color_depth(buffer);
  BITMAP *from = create_bitmap_ex(depth, 800, 320);
  BITMAP *to = create_bitmap_ex(depth, 800, 320);
  blit(bg, from, 0, 0, 0, 0, 800, 320);
  for (auto _ : state) {
    blit(from, to, 0, 0, 0, 0, 800, 320);
    benchmark::ClobberMemory();
  }
  destroy_bitmap(from);
  destroy_bitmap(to);
}

// The scene's objects as SetPlayScene leaves them, copied back each time.
struct SavedPlay {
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

void Drawing(benchmark::State &state, Scene *scene) {
  scene->set();
  for (auto _ : state) {
    scene->draw();
    benchmark::ClobberMemory();
  }
}

void OneCall(benchmark::State &state, Scene *scene, size_t index) {
  scene->set();
  const Call &c = scene->calls[index];
  for (auto _ : state) {
    Replay(c);
    benchmark::ClobberMemory();
  }
}

// ---- Summary ----------------------------------------------------------------

// Keeps every result for the summary; the median of repetitions when there are any.
class Collector : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> cpuMicros;
  std::map<std::string, bool> fromMedian;

  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &r : runs) {
      if (r.error_occurred) continue;
      std::string name = r.run_name.str();
      bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type == Run::RT_Aggregate && !median) continue;
      double us = r.GetAdjustedCPUTime() * Multiplier(r.time_unit);
      if (median || !fromMedian[name]) {
        cpuMicros[name] = us;
        fromMedian[name] = median;
      }
    }
  }

private:
  static double Multiplier(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond: return 1e-3;
      case benchmark::kMicrosecond: return 1.0;
      case benchmark::kMillisecond: return 1e3;
      default: return 1e6;
    }
  }
};

// Heap allocations over whole frames, as the loops run them, with a press now
// and then so the bolt and the strike sound take their turns.
long CountAllocations(void (*setup)(), void (*frame)(), int frames, int resetEvery) {
  long total = 0;
  setup();
  for (int i = 0; i < frames; i++) {
    if (i > 0 && i % resetEvery == 0) setup();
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

int HeapCheck() {
  screen = create_bitmap(800, 320);
  const int frames = 500;
  long mainMenu = CountAllocations(SetMainMenuPointer, MenuFrame, frames, 1000);
  long scoreScreen = CountAllocations(SetScoreScreenPointer, MenuFrame, frames, 1000);
  long play = CountAllocations(SetPlay, PlayFrame, frames, 60);
  destroy_bitmap(screen);
  screen = nullptr;
  printf("heap allocations in %d frames each: main menu %ld, score screen %ld, play %ld\n", frames,
         mainMenu, scoreScreen, play);
  return mainMenu + scoreScreen + play == 0 ? 0 : 1;
}

const char *Verdict(bool ok) { return ok ? "ok" : "MISSED"; }

}  // namespace

int main(int argc, char **argv) {
  EnterRunDir();
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return 2;
  set_color_depth(32);
  char message[600];
  if (!LoadAssets(message, sizeof message)) {
    fprintf(stderr, "%s\n", message);
    return 2;
  }
  CreateObjects();
  srand(1);

  printf("headless, SYSTEM_NONE, memory bitmaps\n");
  int depthMismatches = ReportDepths(stdout, 32);
  int heapFaults = HeapCheck();

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

  benchmark::RegisterBenchmark("unit/blit_800x320", Unit)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("PlayTick/with_restore", PlayTickWithRestore)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("PlayTick/restore_only", RestoreOnly)->Unit(benchmark::kMicrosecond);
  for (Scene &s : scenes) {
    s.set();
    recordingScene = s.name;
    s.calls = Record(s.draw);
    benchmark::RegisterBenchmark((std::string("drawing/") + s.name).c_str(), Drawing, &s)
        ->Unit(benchmark::kMicrosecond);
    for (size_t i = 0; i < s.calls.size(); i++) {
      char name[160];
      snprintf(name, sizeof name, "calls/%s/%02zu %s", s.name, i, s.calls[i].label.c_str());
      benchmark::RegisterBenchmark(name, OneCall, &s, i)->Unit(benchmark::kMicrosecond);
    }
  }

  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  auto &t = collector.cpuMicros;
  if (!t.count("unit/blit_800x320")) return depthMismatches || heapFaults;
  double unit = t["unit/blit_800x320"];
  printf("\nCPU time, median of repetitions where there are any; ratio to the unit\n");
  printf("%-46s %10.2f us  %7.3f\n", "unit: blit of one 800 x 320 memory bitmap", unit, 1.0);
  bool allOk = depthMismatches == 0 && heapFaults == 0;
  if (t.count("PlayTick/with_restore") && t.count("PlayTick/restore_only")) {
    double upper = t["PlayTick/with_restore"];
    double tick = upper - t["PlayTick/restore_only"];
    bool ok = upper / unit < 0.02;
    allOk = allOk && ok;
    printf("%-46s %10.3f us  %7.4f  (%.4f with the restore; goal < 0.02: %s)\n",
           "PlayTick, 30 peasants out, bolt striking", tick, tick / unit, upper / unit,
           Verdict(ok));
  }
  for (Scene &s : scenes) {
    std::string whole = std::string("drawing/") + s.name;
    if (!t.count(whole)) continue;
    double sum = 0;
    size_t found = 0;
    for (size_t i = 0; i < s.calls.size(); i++) {
      char name[160];
      snprintf(name, sizeof name, "calls/%s/%02zu %s", s.name, i, s.calls[i].label.c_str());
      if (t.count(name)) {
        sum += t[name];
        found++;
      }
    }
    printf("%-46s %10.2f us  %7.3f\n", s.drawing, t[whole], t[whole] / unit);
    if (found == s.calls.size() && found > 0) {
      bool ok = t[whole] <= sum * 1.05;
      if (std::string(s.name) == "play") allOk = allOk && ok;
      printf("%-46s %10.2f us  %7.3f  (drawing / sum %.3f; goal <= 1.05: %s)\n",
             ("  its " + std::to_string(found) + " library calls, one by one, summed").c_str(),
             sum, sum / unit, t[whole] / sum, Verdict(ok));
    }
  }
  if (!otherCalls.empty()) {
    printf("drawing calls other than masked sprites and text:");
    for (auto &kv : otherCalls) printf(" %s x%d", kv.first.c_str(), kv.second);
    printf("\n");
    allOk = false;
  } else {
    printf("no drawing calls into buffer besides the masked sprites and the numbers\n");
  }
  printf("%s\n", allOk ? "all goals met" : "some goal missed");
  return 0;
}
