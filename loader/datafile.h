#ifndef VELDRAK_DATAFILE_H
#define VELDRAK_DATAFILE_H

#include <allegro.h>

#include "wholefile.h"

// The limits are in load.h.

// 1 when bytes, a file as read, is a datafile sound enough for the library;
// bytes is then what the library's loader reads from it (after the pack
// layer's mark, unpacked when the file is compressed whole). Else 0, with why
// saying what is wrong. It does not allocate by what the file claims, only for
// the bytes it unpacks: it throws std::bad_alloc when memory runs out.
int CheckDatafile(Blocks &bytes, char *why, size_t size);

// The datafile put together from bytes that passed the check as load_datafile
// does, its bitmaps as the library's bitmap loader makes them. Gives back each
// block of plain once it is used, and all of it at the end. NULL only when
// memory runs out.
DATAFILE *LoadCheckedDatafile(Blocks &plain);

#endif
