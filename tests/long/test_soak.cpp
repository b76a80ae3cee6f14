// label: soak
// A million play ticks over about a thousand games, headless, with a restless
// player: the state stays inside its tables, the game allocates nothing in its
// loops, and the heap does not grow.

#include "alloc_counter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "assets.h"
#include "headless.h"
#include "play.h"
#include "shell.h"

namespace {

using alloc_counter::CountedRegion;

void *volatile sink;

struct CounterCase {
  const char *name;
  void (*run)();
  bool allocates;
};

const CounterCase counterCases[] = {
    {"new int",
     [] {
       int *p = new int(7);
       sink = p;
       delete p;
     },
     true},
    {"malloc",
     [] {
       sink = malloc(64);
       free(sink);
     },
     true},
    // The library allocates for itself: its calls must be seen as well.
    {"create_bitmap",
     [] {
       BITMAP *b = create_bitmap(16, 16);
       sink = b;
       destroy_bitmap(b);
     },
     true},
    {"nothing",
     [] {
       char text[16];
       snprintf(text, sizeof text, "%i", rand());
       sink = (void *)(uintptr_t)text[0];
     },
     false},
};

// The soak's zero counts mean something only if the counter can see each kind
// of allocation the loops could make.
TEST(AllocationCounter, SeesEveryKindOfAllocationAndNothingElse) {
  StartHeadless();
  for (const CounterCase &c : counterCases) {
    SCOPED_TRACE(c.name);
    long allocations, frees;
    {
      CountedRegion region;
      c.run();
      allocations = alloc_counter::allocations.load();
      frees = alloc_counter::frees.load();
    }
    if (c.allocates) {
      EXPECT_GE(allocations, 1);
      EXPECT_GE(frees, 1);
    } else {
      EXPECT_EQ(allocations, 0);
      EXPECT_EQ(frees, 0);
    }
  }
}

// Small and fixed, so every run plays the same games.
class Xorshift {
 public:
  explicit Xorshift(uint64_t seed) : s(seed) {}
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return (uint32_t)(s >> 32);
  }
  int Below(int n) { return (int)(Next() % (uint32_t)n); }
  bool OneIn(int n) { return Below(n) == 0; }

 private:
  uint64_t s;
};

// Jumps about, often onto the spots where the peasants stop and onto the
// window's edges; presses in bursts of every length, from one tick to seconds,
// with the other buttons pressed at random alongside.
class Player {
 public:
  explicit Player(uint64_t seed) : rng(seed) {}

  void Step() {
    if (rng.OneIn(10)) {
      Jump();
    } else if (rng.OneIn(3)) {
      x = Clamp(x + rng.Below(7) - 3, 0, 799);
      y = Clamp(y + rng.Below(7) - 3, 0, 319);
    }
    if (holdFor > 0) {
      holdFor -= 1;
    } else if (rng.OneIn(25)) {
      holdFor = rng.OneIn(20) ? 50 + rng.Below(250) : 1 + rng.Below(6);
    }
    if (rng.OneIn(50)) others ^= 2 << rng.Below(2);
    Apply();
  }

  // The button stays down a little after the click that left the menu.
  void ClickedThrough() { holdFor = rng.Below(8); }

  void Apply() const {
    mouse_x = x;
    mouse_y = y;
    mouse_b = (holdFor > 0 ? 1 : 0) | others;
  }

  Xorshift rng;

 private:
  static int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

  void Jump() {
    static const int edgesX[] = {0, 1, 99, 100, 101, 700, 798, 799};
    static const int edgesY[] = {0, 1, 318, 319};
    int kind = rng.Below(3);
    if (kind == 0) {
      x = 330 + rng.Below(141);  // both stop spots: 341..371 and 430..460 strike
    } else if (kind == 1) {
      x = rng.Below(800);
    } else {
      x = edgesX[rng.Below(8)];
    }
    y = rng.OneIn(4) ? edgesY[rng.Below(4)] : rng.Below(320);
  }

  int x = 400, y = 160;
  int holdFor = 0;
  int others = 0;
};

// The first broken rule of the state between ticks, or nullptr; *who names the
// peasant when it is one.
const char *BrokenRule(int *who) {
  *who = -1;
  const Stattue &s = *stattue;
  if (s.frame < 0 || s.frame > 9) return "statue frame outside 0..9";
  if (s.health < 0 || s.health > 100) return "statue health outside 0..100";
  if (s.standing == 0 && s.health != 0) return "statue fell with health left";
  const Lightning &l = *lightning;
  if (l.frame < 0 || l.frame > 2) return "bolt frame outside 0..2";
  if (l.active != 0 && l.active != 1) return "bolt active neither 0 nor 1";
  if (l.active == 0 && (l.frame != 0 || l.frameDelay != 2))
    return "idle bolt not on frame 0 with frameDelay 2";
  if (l.active == 1 && l.cooldown != 0) return "bolt shown during its cooldown";
  if (l.cooldown < 0 || l.cooldown > 40) return "bolt cooldown outside 0..40";
  if (enemyDelay < 1) return "enemyDelay below 1";
  if (currentPeasant < 0 || currentPeasant >= numberOfPeasants)
    return "currentPeasant outside 0..29";
  // Last frame by state: Idle, Running, Attacking, Shocked.
  static const int lastFrame[] = {0, 12, 2, 6};
  for (int i = 0; i < numberOfPeasants; i++) {
    const Peasant &p = *peasants[i];
    *who = i;
    if (p.state < Idle || p.state > Shocked) return "peasant state unknown";
    if (p.frame < 0 || p.frame > lastFrame[p.state]) return "peasant frame outside its table";
  }
  *who = -1;
  return nullptr;
}

int SumOfKills() {
  int sum = 0;
  for (int i = 0; i < numberOfPeasants; i++) sum += peasants[i]->kills;
  return sum;
}

const char *BrokenEndOfGame() {
  if (gameState != 0) return "gameState not 0";
  if (menu->screen != ScoreScreen || menu->startGame != 0) return "menu not on the score screen";
  if (stattue->health != 100 || stattue->standing != 1 || stattue->frame != 0 ||
      stattue->collapsing != 0)
    return "statue not whole";
  for (int i = 0; i < numberOfPeasants; i++) {
    const Peasant &p = *peasants[i];
    if (p.state != Idle || p.kills != 0 || p.x != p.startX || p.frame != 0)
      return "peasant not back at its start";
  }
  return nullptr;
}

#ifdef VELDRAK_ASAN
const bool sanitized = true;
#else
const bool sanitized = false;
#endif

// A whole frame costs thousands of times the logic (about 0.8 ms against 0.2 us;
// 1.5 ms against 2 us under the sanitizers), so most ticks run the logic alone
// and every 16th is a whole play frame, drawn, rested and presented: a minute or
// two in either build. Every tick's state is checked either way.
const long totalTicks = 1000000;
const int drawEvery = 16;
const long sampleEvery = 1 << 16;
// Past the first frames every page is touched; RSS may wobble by a page or two.
const long residentSlack = 1 << 20;

class Soak : public ::testing::Test {
 protected:
  void SetUp() override {
    StartGameHeadless();
    srand(20240611);
  }

  // The library's formatted text output allocates and frees a few blocks inside
  // every call (its uvszprintf, under textprintf_ex), whatever the number. That
  // cost, measured on the game's own PrintNumber, is the only heap use a frame
  // may have: once for each number it prints, every block freed again.
  bool MeasureNumberCost() {
    static const int values[] = {0, 100, 99999, -1, 2147483647};
    for (int i = 0; i < 5; i++) {
      long a, f;
      {
        CountedRegion region;
        PrintNumber(45, 37, values[i]);
        a = alloc_counter::allocations.load();
        f = alloc_counter::frees.load();
      }
      if (a != f) return Fail("printing %d allocated %ld but freed %ld", values[i], a, f);
      if (i > 0 && a != numberAllocations)
        return Fail("printing %d allocated %ld, not %ld like 0", values[i], a, numberAllocations);
      numberAllocations = a;
    }
    return true;
  }

  // Runs one step of the game inside a counted region: it may allocate and free
  // only what printing `numbers` numbers costs.
  template <typename Step>
  bool Counted(const char *what, int numbers, Step step) {
    long a, f;
    {
      CountedRegion region;
      step();
      a = alloc_counter::allocations.load();
      f = alloc_counter::frees.load();
    }
    libraryAllocations += a;
    if (a == numbers * numberAllocations && f == a) return true;
    return Fail(
        "%s allocated %ld and freed %ld times, printing %d numbers (game %ld, tick %ld in all)",
        what, a, f, numbers, games, ticks);
  }

  // A player who looks at the score, then clicks from wherever the menu is into
  // play: continue on the score screen, start on the main menu, continue on the
  // prologue.
  bool ClickIntoPlay() {
    int looks = menu->screen == ScoreScreen ? 1 + player.rng.Below(3) : 0;
    for (int frames = 0; gameState == 0; frames++) {
      if (frames == looks + 6) return Fail("the menu clicks did not lead into play");
      bool onStart = menu->screen == MainMenu;
      mouse_x = 400;
      mouse_y = onStart ? 128 : 208;
      mouse_b = frames < looks ? 0 : 1;
      // A click on continue leaves the score screen before it is drawn; only
      // a look shows the score.
      int numbers = menu->screen == ScoreScreen && mouse_b == 0 ? 1 : 0;
      if (!Counted("menu frame", numbers, MenuFrame)) return false;
    }
    if (gameRunning != 1 || menu->quitRequested != 0) return Fail("the menu clicks quit the game");
    player.ClickedThrough();
    return true;
  }

  // One game by the play loop's own rule: Escape or the statue's fall ends it,
  // tested between ticks only.
  bool PlayGame() {
    // Some games end by Escape, a few before any tick; the rest last until the statue falls.
    int plan = player.rng.Below(100);
    long escapeAt = plan < 3 ? 0 : plan < 40 ? 1 + player.rng.Below(3000) : -1;
    key[KEY_ESC] = escapeAt == 0;
    if (!ClickIntoPlay()) return false;

    long tick = 0;
    for (;;) {
      player.Step();
      if ((escapeAt >= 0 && tick >= escapeAt) || ticks >= totalTicks) key[KEY_ESC] = 1;
      if (!(key[KEY_ESC] == 0 && stattue->standing == 1)) break;
      bool whole = ticks % drawEvery == 0;
      if (!(whole ? Counted("play frame", 2, PlayFrame) : Counted("play tick", 0, PlayTick)))
        return false;
      tick += 1;
      ticks += 1;
      int who;
      if (const char *rule = BrokenRule(&who)) return Broken(rule, who, tick);
      if (score != SumOfKills()) return Broken("score is not the sum of kills", -1, tick);
      if (score > bestScore) bestScore = score;
      if (ticks % sampleEvery == 0 && !MemorySteady()) return false;
    }

    if (tick == 0) {
      gamesWithoutTicks += 1;
    } else if (stattue->standing == 0) {
      gamesFallen += 1;
    } else {
      gamesEscaped += 1;
    }
    if (tick > longestGame) longestGame = tick;

    int scoreBefore = score;
    if (!Counted("end of game", 0, EndOfGame)) return false;
    if (const char *rule = BrokenEndOfGame()) return Broken(rule, -1, tick);
    if (score != scoreBefore) return Broken("the end of a game changed the score", -1, tick);
    int who;
    if (const char *rule = BrokenRule(&who)) return Broken(rule, who, tick);
    key[KEY_ESC] = 0;
    games += 1;
    return true;
  }

  bool MemorySteady() {
    size_t heap = alloc_counter::HeapBytesInUse();
    long resident = alloc_counter::ResidentBytes();
    if (residentStart < 0) residentStart = resident;
    if (heap > heapPeak) heapPeak = heap;
    if (resident > residentPeak) residentPeak = resident;
    if (heap > heapStart)
      return Fail("heap grew from %zu to %zu bytes by tick %ld", heapStart, heap, ticks);
    // The sanitizer's quarantine holds freed blocks back and hands out fresh
    // memory, so there the resident set grows with the library's churn alone.
    if (!sanitized && resident > residentStart + residentSlack)
      return Fail("resident set grew from %ld to %ld bytes by tick %ld", residentStart, resident,
                  ticks);
    return true;
  }

  bool Broken(const char *rule, int who, long tick) {
    char peasant[32] = "";
    if (who >= 0) snprintf(peasant, sizeof peasant, " (peasant %d)", who);
    return Fail("%s%s, game %ld, its tick %ld, tick %ld in all", rule, peasant, games, tick, ticks);
  }

  // A printf-like function rather than a template, so the compiler checks
  // each call's format against its arguments.
  __attribute__((format(printf, 2, 3))) bool Fail(const char *format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ADD_FAILURE() << text;
    return false;
  }

  Player player{0x9e3779b97f4a7c15ull};
  long numberAllocations = 0;
  long libraryAllocations = 0;
  long ticks = 0;
  long games = 0;
  long gamesFallen = 0, gamesEscaped = 0, gamesWithoutTicks = 0;
  long longestGame = 0;
  int bestScore = 0;
  size_t heapStart = 0, heapPeak = 0;
  long residentStart = -1, residentPeak = 0;
};

TEST_F(Soak, MillionTicksKeepTheStateInBoundsAndTheHeapStill) {
  ASSERT_TRUE(MeasureNumberCost());
  auto began = std::chrono::steady_clock::now();
  heapStart = heapPeak = alloc_counter::HeapBytesInUse();
  while (ticks < totalTicks)
    if (!PlayGame()) break;
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(MemorySteady());
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

  printf(
      "%ld ticks (every %dth drawn) in %.1f s%s: %ld games, %ld fallen, %ld by Escape, "
      "%ld before any tick; longest %ld ticks, best score %d; heap %zu..%zu bytes, "
      "resident %ld..%ld bytes; the library's number printing allocated %ld blocks a "
      "number, %ld in all, each freed at once\n",
      ticks, drawEvery, seconds, sanitized ? " under the sanitizers" : "", games, gamesFallen,
      gamesEscaped, gamesWithoutTicks, longestGame, bestScore, heapStart, heapPeak, residentStart,
      residentPeak, numberAllocations, libraryAllocations);

  // A run that never reached both ends of a game, or never shocked anyone,
  // proves less than it claims.
  EXPECT_GT(gamesFallen, 10);
  EXPECT_GT(gamesEscaped, 10);
  EXPECT_GT(gamesWithoutTicks, 0);
  EXPECT_GT(bestScore, 0);
}

}  // namespace
