/*
 * Gives the measuring programs a known starting point: a working directory, an allocation counter,
 * a colour depth report and a fixed play scene. EnterRunDir has to run before files are opened by
 * relative path. ReportDepths and SetPlayScene work directly on the game's globals, so the
 * pictures must be loaded and the peasants, statue and bolt created before either is called.
 */
#include "bench_support.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>

#ifndef _WIN32
#include "alloc_counter.h"
#endif
#include "assets.h"
#include "play.h"
#include "shell.h"

// Failure ends the process with status 2, so callers have no result to check.
void EnterRunDir() {
  if (chdir(VELDRAK_RUN_DIR) != 0) {
    fprintf(stderr, "cannot enter %s\n", VELDRAK_RUN_DIR);
    exit(2);
  }
}

#ifndef _WIN32
namespace heap {
void Arm() { alloc_counter::Start(); }
void Disarm() { alloc_counter::Stop(); }
long OnThisThread() { return alloc_counter::allocations.load(); }
long OnOtherThreads() { return alloc_counter::elsewhere.load(); }
}  // namespace heap
#else
// On Windows the C runtime's malloc cannot be taken over from the program:
// nothing is counted there.
namespace heap {
void Arm() {}
void Disarm() {}
long OnThisThread() { return -1; }
long OnOtherThreads() { return -1; }
}  // namespace heap
#endif

namespace {
// Returns 1 or 0 so that ReportDepths can add the results up; a picture at the right depth prints
// nothing.
int Check(FILE *out, const char *name, BITMAP *b, int expected) {
  int depth = bitmap_color_depth(b);
  if (depth == expected) return 0;
  fprintf(out, "  depth mismatch: %s is %d bits, expected %d\n", name, depth, expected);
  return 1;
}

// count must not exceed the length of the array behind frames, since ReportDepths reads that many
// entries.
struct Table {
  const char *name;
  BITMAP **frames;
  int count;
};
}  // namespace

int ReportDepths(FILE *out, int expected) {
  int bad = 0;
  bad += Check(out, "buffer", buffer, expected);
  bad += Check(out, "bg", bg, expected);
  bad += Check(out, "mainmenu", mainmenu, expected);
  bad += Check(out, "prologue", prologue, expected);
  bad += Check(out, "scorescreen", scorescreen, expected);
  bad += Check(out, "statusbar", statusbar, expected);
  bad += Check(out, "mousecursor", mousecursor, expected);
  const Table tables[] = {{"peasantimg", peasantimg, 3},
                          {"stattueimg", stattueimg, 10},
                          {"runningimg", runningimg, 13},
                          {"shockedimg", shockedimg, 7},
                          {"lightningimg", lightningimg, 3}};
  // Starts at the seven single pictures checked above; the tables add 3 + 10 + 13 + 7 + 3 = 36, so
  // the total is 43. A picture added above must be added here too.
  int pictures = 7;
  for (const Table &t : tables)
    for (int i = 0; i < t.count; i++, pictures++) {
      char name[32];
      snprintf(name, sizeof name, "%s[%d]", t.name, i);
      bad += Check(out, name, t.frames[i], expected);
    }
  fprintf(out, "colour depth: %d of %d pictures, frames and buffer at %d bits\n", pictures - bad,
          pictures, expected);
  return bad;
}

namespace {
// The field order is that of the initialisers in poses, which name no fields; reordering one means
// reordering the other.
struct PeasantPose {
  int state, x, frame, frameDelay, attackPause, swinging;
};

// Left side first, then right; the attackers stand where running stops.
const PeasantPose poses[numberOfPeasants] = {
    {Running, 10, 0, 3, 10, 0},    {Running, 60, 4, 2, 10, 0},   {Running, 110, 7, 1, 10, 0},
    {Running, 175, 9, 3, 10, 0},   {Running, 185, 12, 1, 10, 0}, {Running, 250, 2, 2, 10, 0},
    {Running, 300, 11, 3, 10, 0},  {Attacking, 340, 0, 3, 1, 0}, {Attacking, 340, 2, 1, 10, 1},
    {Attacking, 340, 1, 3, 10, 1}, {Attacking, 340, 0, 3, 6, 0}, {Shocked, 120, 6, 1, 10, 0},
    {Shocked, 220, 3, 2, 10, 0},   {Shocked, 280, 0, 3, 10, 0},  {Shocked, 150, 5, 1, 10, 0},
    {Running, 780, 0, 3, 10, 0},   {Running, 720, 5, 2, 10, 0},  {Running, 650, 8, 1, 10, 0},
    {Running, 560, 10, 3, 10, 0},  {Running, 500, 12, 2, 10, 0}, {Running, 460, 3, 1, 10, 0},
    {Running, 440, 6, 3, 10, 0},   {Attacking, 429, 0, 3, 2, 0}, {Attacking, 429, 2, 2, 10, 1},
    {Attacking, 429, 1, 1, 10, 1}, {Attacking, 429, 0, 3, 8, 0}, {Shocked, 600, 6, 2, 10, 0},
    {Shocked, 520, 2, 1, 10, 0},   {Shocked, 700, 4, 3, 10, 0},  {Shocked, 470, 1, 2, 10, 0}};
}  // namespace

// TotalReset comes first in the loop, so the pose is written over a clean peasant and whatever the
// pose leaves out keeps its reset value.
void SetPlayScene() {
  for (int i = 0; i < numberOfPeasants; i++) {
    Peasant &p = *peasants[i];
    p.TotalReset();
    p.state = poses[i].state;
    p.x = poses[i].x;
    p.frame = poses[i].frame;
    p.frameDelay = poses[i].frameDelay;
    p.attackPause = poses[i].attackPause;
    p.swinging = poses[i].swinging;
    p.kills = i % 5;
  }
  stattue->ResetStattue();
  stattue->frameDelay = 10;
  stattue->health = 57;

  lightning->x = (float)PlaySceneX;
  lightning->y = 150.0f;
  lightning->active = 1;
  lightning->frame = 2;
  lightning->frameDelay = 2;
  lightning->cooldown = 0;

  gameState = 1;
  gameProgress = 2500;
  enemyDelay = 1;
  currentPeasant = 0;
  mb = 1;
  mouseReleased = 0;
  mouseStillPressed = 1;
  score = 0;
  // Kept equal to the sum of the kills: i % 5 over 30 peasants gives 0 + 1 + 2 + 3 + 4 six times,
  // a score of 60.
  for (int i = 0; i < numberOfPeasants; i++) score += peasants[i]->kills;
}
