#ifndef VELDRAK_WHOLEFILE_H
#define VELDRAK_WHOLEFILE_H

#include <cstddef>
#include <vector>

#include "load.h"

typedef std::vector<unsigned char> Bytes;

// A file's bytes in blocks of about FileBlock, so that a reader can give back
// what it has used while it goes on.
typedef std::vector<Bytes> Blocks;
const size_t FileBlock = 1 << 20;

// The whole of a regular file, read through one descriptor that is opened
// without waiting, so a FIFO or a device is refused instead of blocking.
// Larger than limit bytes (when limit >= 0) is FileDamaged.
FileFault ReadWholeFile(const char *path, long limit, Bytes &bytes, char *why, size_t size);
FileFault ReadWholeFile(const char *path, long limit, Blocks &blocks, char *why, size_t size);

// Writes the phrase into why, when there is somewhere to write it.
void Say(char *why, size_t size, const char *format, ...);

#endif
