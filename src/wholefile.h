#ifndef VELDRAK_WHOLEFILE_H
#define VELDRAK_WHOLEFILE_H

#include <cstddef>
#include <vector>

// The library's loaders crash on some damaged files, and a file can change
// between two opens, so the game reads each file once, walks the structure of
// those bytes, and hands the library exactly the bytes it walked.

typedef std::vector<unsigned char> Bytes;

// A file's bytes in blocks of about FileBlock, so that a reader can give back
// what it has used while it goes on.
typedef std::vector<Bytes> Blocks;
const size_t FileBlock = 1 << 20;

// How getting one of the game's files went. why then holds a phrase for the
// caller to put after the file's name, such as "the file ends inside object 4
// (needs 12345 more bytes)" or the system's own "No such file or directory".
// FileMissing is a file that is not there at all.
enum FileFault { FileOk, FileMissing, FileUnreadable, FileDamaged, FileNoMemory };

// The whole of a regular file, read through one descriptor that is opened
// without waiting, so a FIFO or a device is refused instead of blocking.
// Larger than limit bytes (when limit >= 0) is FileDamaged.
FileFault ReadWholeFile(const char *path, long limit, Bytes &bytes, char *why, size_t size);
FileFault ReadWholeFile(const char *path, long limit, Blocks &blocks, char *why, size_t size);

// Writes the phrase into why, when there is somewhere to write it.
void Say(char *why, size_t size, const char *format, ...);

#endif
