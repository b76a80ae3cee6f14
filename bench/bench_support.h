#ifndef VELDRAK_BENCH_SUPPORT_H
#define VELDRAK_BENCH_SUPPORT_H

#include <allegro.h>

#include <cstdio>

// The game reads its files from the working directory; the measurements run
// from the build folder wherever they are started.
void EnterRunDir();

// Heap allocations, the library's included, counted while armed. The thread
// that arms the counter is told apart from every other thread, since the
// library's own threads (input, sound) keep running beside a frame. -1 where
// nothing can be counted (Windows).
namespace heap {
void Arm();
void Disarm();
long OnThisThread();
long OnOtherThreads();
}  // namespace heap

// Prints the colour depth of every picture and frame the game draws, and of
// buffer, beside the given depth; returns how many differ from it. A mismatch
// makes the library convert pixels on every draw.
int ReportDepths(FILE *out, int expected);

// A busy play field: all 30 peasants out, running, striking and shocked, on
// both sides; the statue standing and hurt; the bolt on its striking picture
// over two running peasants, the button held since the last frame; a spawn
// attempt due. The pointer is not touched: see PlaySceneX.
void SetPlayScene();
// Where the scene's bolt hangs; mouse_x is put there by whoever drives input.
const int PlaySceneX = 200;

#endif
