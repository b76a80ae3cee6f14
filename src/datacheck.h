#ifndef VELDRAK_DATACHECK_H
#define VELDRAK_DATACHECK_H

#include <allegro.h>

#include <cstddef>
#include <vector>

// The library's loaders crash on some damaged files, and a file can change
// between two opens, so the game reads each file once, walks the structure of
// those bytes, and hands the library exactly the bytes it walked.

typedef std::vector<unsigned char> Bytes;

// How getting one of the game's files went. why then holds a phrase for the
// caller to put after the file's name, such as "the file ends inside object 4
// (needs 12345 more bytes)" or the system's own "No such file or directory".
enum FileFault { FileOk, FileUnreadable, FileDamaged, FileNoMemory };

// The strike is a short sound: a wave file or its sound beyond these is refused.
const long MaxWaveBytes = 8L << 20;
const int MaxStrikeSeconds = 30;

// The whole of a regular file, read through one descriptor that is opened
// without waiting, so a FIFO or a device is refused instead of blocking.
// Larger than limit bytes (when limit >= 0) is FileDamaged.
FileFault ReadWholeFile(const char *path, long limit, Bytes &bytes, char *why, size_t size);

// 1 when file is a datafile sound enough for the library, with plain set to
// what the library's loader reads from it (unpacked, after the pack layer's
// mark); else 0. Neither allocates by what the file claims, but both need
// memory for the file's bytes: they throw std::bad_alloc when it runs out.
int CheckDatafile(const Bytes &file, Bytes &plain, char *why, size_t size);
int CheckWave(const Bytes &file, char *why, size_t size);

// The library's own loaders on bytes that passed their check. NULL only when
// memory runs out.
DATAFILE *LoadCheckedDatafile(const Bytes &plain);
SAMPLE *LoadCheckedWave(const Bytes &file);

// Read, check and load, as the game does at start-up; *loaded is set only
// with FileOk. why may be NULL.
FileFault OpenDatafile(const char *path, DATAFILE **loaded, char *why, size_t size);
FileFault OpenWave(const char *path, SAMPLE **loaded, char *why, size_t size);

#endif
