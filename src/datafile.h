#ifndef VELDRAK_DATAFILE_H
#define VELDRAK_DATAFILE_H

#include <allegro.h>

#include "wholefile.h"

// 1 when file is a datafile sound enough for the library, with plain set to
// what the library's loader reads from it (unpacked, after the pack layer's
// mark); else 0. It does not allocate by what the file claims, but needs
// memory for the file's bytes: it throws std::bad_alloc when it runs out.
int CheckDatafile(const Bytes &file, Bytes &plain, char *why, size_t size);

// The library's own loader of bitmaps on bytes that passed the check, the rest
// put together as load_datafile does. NULL only when memory runs out.
DATAFILE *LoadCheckedDatafile(const Bytes &plain);

// Read, check and load, as the game does at start-up; *loaded is set only
// with FileOk. why may be NULL.
FileFault OpenDatafile(const char *path, DATAFILE **loaded, char *why, size_t size);

#endif
