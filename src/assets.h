#ifndef VELDRAK_ASSETS_H
#define VELDRAK_ASSETS_H

#include <allegro.h>

// Datafile positions of the game's pictures.
enum {
  BackgroundIndex = 0,
  BoltSheetIndex = 1,
  MainMenuIndex = 2,
  PointerIndex = 3,
  AttackSheetIndex = 4,
  RunningSheetIndex = 5,
  ShockedSheetIndex = 6,
  PrologueIndex = 7,
  ScoreScreenIndex = 8,
  StatueSheetIndex = 9,
  StatusBarIndex = 10,
  PictureCount = 11
};

extern DATAFILE *data;
extern BITMAP *bg, *mousecursor, *mainmenu, *prologue, *scorescreen, *statusbar;
extern BITMAP *temp;
extern BITMAP *peasantimg[3];
extern BITMAP *stattueimg[10];
extern BITMAP *runningimg[13];
extern BITMAP *shockedimg[7];
extern BITMAP *lightningimg[3];
extern BITMAP *buffer;
extern SAMPLE *strikeSample;

extern const char *const datafileName;
extern const char *const waveName;

BITMAP *GrabFrame(BITMAP *src, int w, int h, int startx, int starty, int columns, int frame);

// Loads both files, creates buffer and cuts the sheets. On failure writes a
// message for the player into message, releases whatever it had loaded, and
// returns 0. On success message holds what the player should still be told
// (a copy of a file passed over for another), or is empty.
int LoadAssets(char *message, int size);

// The frames and buffer are ours, not the datafile's.
void DestroyFrames();

// Everything LoadAssets made, in shutdown order; for failure paths and tests.
void ReleaseAssets();

#endif
