#ifndef VELDRAK_BENCH_GAME_WINDOW_H
#define VELDRAK_BENCH_GAME_WINDOW_H

// What the benchmarks that watch the real game's window share: finding it,
// starting and stopping the game.

#include <X11/Xlib.h>
#include <sys/types.h>

const int gameWidth = 800, gameHeight = 320;

int IgnoreXErrors(Display *, XErrorEvent *);
// The viewable 800 x 320 window at the top of the display, or 0.
Window FindGameWindow(Display *d);
pid_t Launch(char **command);
void Stop(pid_t pid);

#endif
