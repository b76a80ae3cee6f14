#ifndef VELDRAK_LOAD_H
#define VELDRAK_LOAD_H

#include <cstddef>

// The checked loader of the game's two files: the whole of what the game
// calls. The library's own loaders crash or write past their blocks on some
// damaged files, and a file can change between two opens, so each file is
// read once, whole, its structure walked on those bytes, and the library is
// handed exactly the bytes that were walked.
//
//   DATAFILE *data;
//   SAMPLE *sound;
//   char why[256];
//   if (OpenDatafile("veldrak.dat", &data, why, sizeof why) != FileOk) ...
//   if (OpenWave("veldrak.wav", &sound, why, sizeof why) != FileOk) ...
//
// Both read only a regular file (a folder, a FIFO or a device is refused at
// once, without blocking), opened once and judged by its size before a byte
// is read.
//
// A datafile is accepted as the library's load_datafile reads it: packed or
// not, compressed whole or per object, with nested datafiles and properties,
// empty ones included. Refused: a file that ends inside an object, sizes that
// disagree with the bytes, object types whose contents the library or their
// user would trust unwalked (fonts, samples, MIDI, sprites, palettes, patches,
// FLI), an end-of-list type standing as an object, a bitmap of a depth the
// library does not know or whose pixels do not fill its chunk, and a
// compressed stream that would copy from the part of its window never set.
//
// A wave is accepted as the library's load_wav walks it: RIFF WAVE, a fmt
// chunk of plain PCM at 8 or 16 bits, mono or stereo, 1000 to 192000 Hz, then
// one data chunk of at least one whole sample frame and no part of one.
//
// The limits are wide margins over the game's own data (one datafile of about
// 4 MB, nothing compressed, 11 bitmaps of at most 960 pixels a side; a strike
// of under a second); docs/loading.md gives the reasons at length.
//
// The datafile as it is on disk: eight times the game's own.
const long MaxDatafileBytes = 32L << 20;
// All a datafile unpacks to, at every level: its bytes after the pack layer
// (unpacked when compressed whole) and every compressed object's unpacked
// bytes on top. This bounds the work of the check and of the load.
const long MaxUnpackedBytes = 32L << 20;
// Objects of every level, nested datafiles included; each costs memory of
// its own however few bytes it takes in the file.
const long MaxObjects = 1024;
// Each side of a bitmap. The library sizes a bitmap as w * h * 4 in an int at
// the game's depth, which wraps from 2^31 bytes on (32768 x 16384) and then
// writes far past a tiny block; 8192 x 8192 is 256 MiB, well below that.
const int MaxBitmapSide = 8192;
// The strike is a short sound: a wave file or its sound beyond these is refused.
const long MaxWaveBytes = 8L << 20;
const int MaxStrikeSeconds = 30;

// How getting one of the files went. why then holds a phrase for the caller
// to put after the file's name, such as "the file ends inside object 4 (needs
// 12345 more bytes)" or the system's own "No such file or directory".
// FileMissing is a file that is not there at all; FileDamaged one whose bytes
// the check refused or that is past a limit.
enum FileFault { FileOk, FileMissing, FileUnreadable, FileDamaged, FileNoMemory };

struct DATAFILE;
struct SAMPLE;

// Read, check and load. *loaded is set only with FileOk, and the caller then
// owns it: unload_datafile and destroy_sample give it back. Nothing is kept
// or left open on any outcome. why may be NULL.
FileFault OpenDatafile(const char *path, DATAFILE **loaded, char *why, size_t size);
FileFault OpenWave(const char *path, SAMPLE **loaded, char *why, size_t size);

#endif
