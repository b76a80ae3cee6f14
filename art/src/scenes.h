#ifndef VELDRAK_ART_SCENES_H
#define VELDRAK_ART_SCENES_H

#include <allegro.h>

// Whole screens put together as the game draws them, from the eleven pictures
// in datafile order: the generator's own, or the ones read back from the
// packed datafile.

// Frame i of a sheet of frames side by side, as a bitmap of its own.
BITMAP *SheetFrame(BITMAP *sheet, int frames, int i);
// The background with one full-window picture over it (or none).
BITMAP *ComposeScreen(BITMAP *bg, BITMAP *over);
// A play frame: a left-hand peasant swinging, a right-hand one winding up, a
// few running in, one struck by the bolt, the status bar with its numbers.
BITMAP *PlayScene(BITMAP *const *pictures);

#endif
