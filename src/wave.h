#ifndef VELDRAK_WAVE_H
#define VELDRAK_WAVE_H

#include <allegro.h>

#include "wholefile.h"

// The strike is a short sound: a wave file or its sound beyond these is refused.
const long MaxWaveBytes = 8L << 20;
const int MaxStrikeSeconds = 30;

// 1 when file is a wave the library loads as the sound the strike can play;
// else 0, with why saying what is wrong.
int CheckWave(const Bytes &file, char *why, size_t size);

// The library's own loader on bytes that passed the check. NULL only when
// memory runs out.
SAMPLE *LoadCheckedWave(const Bytes &file);

// Read, check and load, as the game does at start-up; *loaded is set only
// with FileOk. why may be NULL.
FileFault OpenWave(const char *path, SAMPLE **loaded, char *why, size_t size);

#endif
