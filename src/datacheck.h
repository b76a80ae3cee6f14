#ifndef VELDRAK_DATACHECK_H
#define VELDRAK_DATACHECK_H

#include <cstddef>

// The library's loaders crash on some damaged files, so the game walks each file's
// structure first. Both return 1 when the file is sound enough to hand to the
// library, else 0 with what was wrong in why: a phrase such as "the file ends
// inside object 4 (needs 12345 more bytes)", for the caller to put after the
// file's name. why may be NULL. Neither allocates by what the file claims.
int CheckDatafile(const char *path, char *why, size_t size);
int CheckWave(const char *path, char *why, size_t size);

#endif
