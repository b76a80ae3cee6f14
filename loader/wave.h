#ifndef VELDRAK_WAVE_H
#define VELDRAK_WAVE_H

#include <allegro.h>

#include "wholefile.h"

// 1 when file is a wave the library loads as the sound the strike can play;
// else 0, with why saying what is wrong.
int CheckWave(const Bytes &file, char *why, size_t size);

// The library's own loader on bytes that passed the check. NULL only when
// memory runs out.
SAMPLE *LoadCheckedWave(const Bytes &file);

#endif
