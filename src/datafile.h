#ifndef VELDRAK_DATAFILE_H
#define VELDRAK_DATAFILE_H

#include <allegro.h>

#include "wholefile.h"

// What the game takes, with a wide margin over its own data (one file of
// about 4 MB, nothing compressed, 11 bitmaps of at most 960 pixels a side);
// docs/loading.md gives the reasons.
//
// The file as it is on disk, judged before it is read.
const long MaxDatafileBytes = 32L << 20;
// All it unpacks to: its bytes after the pack layer, unpacked when it is
// compressed whole, and every compressed object's unpacked bytes on top, at
// every level. This bounds the work of the check and of the load, and what
// the load makes: a stored pixel takes at most 4 bytes once converted.
const long MaxUnpackedBytes = 32L << 20;
// Objects of every level, nested datafiles included.
const long MaxObjects = 1024;
// Each side of a bitmap. The library sizes a bitmap as w * h * 4 in an int at
// the game's depth, which wraps from 2^31 bytes on (32768 x 16384) and then
// writes far past a tiny block; 8192 x 8192 is 256 MiB, well below that.
const int MaxBitmapSide = 8192;

// 1 when bytes, a file as read, is a datafile sound enough for the library;
// bytes is then what the library's loader reads from it (after the pack
// layer's mark, unpacked when the file is compressed whole). Else 0, with why
// saying what is wrong. It does not allocate by what the file claims, only for
// the bytes it unpacks: it throws std::bad_alloc when memory runs out.
int CheckDatafile(Blocks &bytes, char *why, size_t size);

// The library's own loader of bitmaps on bytes that passed the check, the rest
// put together as load_datafile does. Gives back each block of plain once it
// is used, and all of it at the end. NULL only when memory runs out.
DATAFILE *LoadCheckedDatafile(Blocks &plain);

// Read, check and load, as the game does at start-up; *loaded is set only
// with FileOk. why may be NULL.
FileFault OpenDatafile(const char *path, DATAFILE **loaded, char *why, size_t size);

#endif
