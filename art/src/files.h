#ifndef VELDRAK_ART_FILES_H
#define VELDRAK_ART_FILES_H

#include <allegro.h>

#include <string>
#include <vector>

// Writers for the formats the library cannot save. Pixels of the mask colour
// become transparent where the format allows it.
// PNGs at zlib's best level with the row filtering that packs smallest;
// `filtering` 0-4 forces one PNG filter type on every row, 5 picks per row.
constexpr int kPngSmallest = -1;
bool WritePng(const std::string &path, BITMAP *bmp, bool alpha, int filtering = kPngSmallest);
bool WritePpm(const std::string &path, BITMAP *bmp);
// An icon file of the pictures given, each at 32 bits with its transparency.
bool WriteIco(const std::string &path, const std::vector<BITMAP *> &pictures);
bool WriteXpmSource(const std::string &path, BITMAP *bmp, const char *name);
bool WriteWav(const std::string &path, const std::vector<short> &samples, int rate);

// The strike: a thunder crack, mono.
std::vector<short> Thunder(int rate);

#endif
