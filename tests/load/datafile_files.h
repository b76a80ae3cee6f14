// Datafiles built by hand for the datafile's tests: every rule at its edge,
// and where the structure of a datafile sits.
#ifndef VELDRAK_DATAFILE_FILES_H
#define VELDRAK_DATAFILE_FILES_H

#include "check_runner.h"
#include "lzss_zeros.h"

namespace {

// Datafiles built by hand, with the library's own writer for anything
// compressed.

std::string Chunk(const std::string &content) {
  return Be32(content.size()) + Be32(content.size()) + content;
}

// Sizes and bytes of an individually compressed object, as the library
// writes them.
std::string CompressedChunk(const std::string &content) {
  std::string path = ScratchPath("chunk.bin");
  PACKFILE *f = pack_fopen(path.c_str(), F_WRITE_NOPACK);
  if (!f) return "";
  PACKFILE *c = pack_fopen_chunk(f, 1);
  pack_fwrite(content.data(), content.size(), c);
  pack_fclose_chunk(c);
  pack_fclose(f);
  return ReadAll(path).substr(4);  // past the file's own mark
}

std::string Property(const char *id, const std::string &value) {
  return Be32(DAT_PROPERTY) + Be32(AL_ID(id[0], id[1], id[2], id[3])) + Be32(value.size()) + value;
}

std::string Object(uint32_t type, const std::string &chunk, const std::string &properties = "") {
  return properties + Be32(type) + chunk;
}

// Pixels of a stored bitmap; bits < 0 is 32 bits with alpha.
std::string BitmapContent(int bits, int w, int h) {
  int per = bits == 8 ? 1 : bits == 15 || bits == 16 ? 2 : bits == -32 ? 4 : 3;
  std::string pixels;
  for (int i = 0; i < w * h * per; i++) pixels += (char)(i * 37 + 11);
  return Be16((uint16_t)bits) + Be16(w) + Be16(h) + pixels;
}

std::string Contents(int count, const std::string &objects) { return Be32(count) + objects; }

std::string Unpacked(const std::string &contents) { return "slh.ALL." + contents; }

std::string OneBitmap(int bits, int w, int h) {
  return Unpacked(Contents(1, Object(DAT_BITMAP, Chunk(BitmapContent(bits, w, h)))));
}

// The same datafile compressed as a whole, through the library.
std::string PackedWhole(const std::string &unpacked) {
  std::string path = ScratchPath("whole.bin");
  PACKFILE *f = pack_fopen(path.c_str(), F_WRITE_PACKED);
  if (!f) return "";
  pack_fwrite(unpacked.data() + 4, unpacked.size() - 4, f);
  pack_fclose(f);
  return ReadAll(path);
}

// A small datafile with every feature the check walks: properties, each
// stored depth, compressed objects, a plain data object and nested datafiles,
// one of them compressed whole.
std::string Sampler() {
  std::string inner =
      Contents(2, Object(DAT_BITMAP, Chunk(BitmapContent(16, 5, 3)), Property("NAME", "INNER")) +
                      Object(DAT_BITMAP, CompressedChunk(BitmapContent(-32, 4, 4))));
  std::string nested = Contents(3, Object(DAT_BITMAP, Chunk(BitmapContent(8, 7, 2))) +
                                       Object(DAT_FILE, Chunk(inner), Property("NAME", "DEEPER")) +
                                       Object(DAT_FILE, CompressedChunk(inner)));
  return Unpacked(Contents(6, Object(DAT_BITMAP, Chunk(BitmapContent(32, 9, 6)),
                                     Property("NAME", "FIRST") + Property("ORIG", "first.bmp")) +
                                  Object(DAT_BITMAP, CompressedChunk(BitmapContent(24, 6, 5))) +
                                  Object(DAT_BITMAP, Chunk(BitmapContent(15, 3, 3))) +
                                  Object(DAT_FILE, Chunk(nested), Property("NAME", "NEST")) +
                                  Object(AL_ID('i', 'n', 'f', 'o'), Chunk("grabber notes")) +
                                  Object(DAT_BITMAP, Chunk(BitmapContent(-32, 2, 8)))));
}

// A compressed object's sizes and bytes: what it unpacks to (size), stored
// as the hand-made stream.
std::string PackedChunk(long size, const std::string &stream) {
  return Be32(stream.size()) + Be32((uint32_t) - (int32_t)size) + stream;
}

std::string ZerosChunk(const std::string &head, long zeros) {
  return PackedChunk(head.size() + zeros, PackedZeros(head, zeros));
}

std::string BitmapHead(int bits, int w, int h) { return Be16((uint16_t)bits) + Be16(w) + Be16(h); }

// n empty plain-data objects.
std::string EmptyObjects(int n) {
  std::string objects;
  for (int i = 0; i < n; i++) objects += Object(DAT_DATA, Chunk(""));
  return objects;
}

// A nested datafile compressed as one object, unpacking to more than the 4 KiB
// that reading a bitmap's pixels a byte at a time unpacks ahead: the next
// object's sizes then come from what was unpacked ahead, and the rest after.
std::string CompressedNested() {
  std::string data;
  for (int i = 0; i < 5000; i++) data += (char)(i * 7 + i / 251);
  std::string inner = Contents(3, Object(DAT_BITMAP, Chunk(BitmapContent(8, 5, 3))) +
                                      Object(DAT_DATA, Chunk(data)) +
                                      Object(DAT_BITMAP, Chunk(BitmapContent(32, 4, 3))));
  return Unpacked(Contents(2, Object(DAT_FILE, CompressedChunk(inner)) +
                                  Object(DAT_BITMAP, Chunk(BitmapContent(8, 3, 3)))));
}

// A datafile compressed as one object, its stream without its last bytes and
// its stored size to match.
std::string StreamCut(const std::string &contents, size_t bytes) {
  std::string whole = CompressedChunk(contents);
  std::string stream = whole.substr(8, whole.size() - 8 - bytes);
  return Be32(stream.size()) + whole.substr(4, 4) + stream;
}

std::string Nested(int levels) {
  std::string deep = Contents(1, Object(DAT_BITMAP, Chunk(BitmapContent(8, 2, 2))));
  for (int i = 0; i < levels; i++) deep = Contents(1, Object(DAT_FILE, Chunk(deep)));
  return Unpacked(deep);
}

// Every rule of the datafile's check at its edge: the last file it lets
// through and the first it refuses, one byte or one step apart.
std::vector<EdgeCase> DatafileEdges() {
  std::string bitmap = Object(DAT_BITMAP, Chunk(BitmapContent(32, 4, 3)));
  std::string one = Contents(1, bitmap);
  std::string pair = Contents(2, bitmap + Object(DAT_DATA, Chunk(std::string(200, 'd'))));
  std::vector<EdgeCase> cases = {
      // The window's last 18 bytes are never set before the stream writes
      // them: the first copy may start at 4077, not at 4078.
      {"a first copy from the window's last set byte",
       Unpacked(Contents(1, Object(DAT_DATA, PackedChunk(3, std::string("\x00\xED\xF0", 3))))),
       NULL},
      {"a first copy from the window's first unset byte",
       Unpacked(Contents(1, Object(DAT_DATA, PackedChunk(3, std::string("\x00\xEE\xF0", 3))))),
       "object 0's compressed bytes copy from parts never unpacked"},
      // After a copy of 3 (or 18) bytes the window is set up to the last of them.
      {"a copy from the last byte a copy of 3 wrote",
       Unpacked(
           Contents(1, Object(DAT_DATA, PackedChunk(6, std::string("\x00\x00\x00\xF0\xF0", 5))))),
       NULL},
      {"a copy from the byte after a copy of 3",
       Unpacked(
           Contents(1, Object(DAT_DATA, PackedChunk(6, std::string("\x00\x00\x00\xF1\xF0", 5))))),
       "object 0's compressed bytes copy from parts never unpacked"},
      {"a copy from the last byte a copy of 18 wrote",
       Unpacked(
           Contents(1, Object(DAT_DATA, PackedChunk(21, std::string("\x00\x00\x0F\xFF\xF0", 5))))),
       NULL},
      // A copy reads each byte after writing the one before.
      {"a copy of 18 from the window's last set byte",
       Unpacked(Contents(1, Object(DAT_DATA, PackedChunk(18, std::string("\x00\xED\xFF", 3))))),
       NULL},
      // Nothing after the last object, at the top or in a nested datafile.
      {"nothing after the last object", Unpacked(one), NULL},
      {"one byte after the last object", Unpacked(one) + "x",
       "the datafile has 1 bytes after its last object"},
      {"one byte after a nested datafile's last object",
       Unpacked(Contents(1, Object(DAT_FILE, Chunk(one + "x")))),
       "object 0 has 1 bytes after its last object"},
      {"one byte after a compressed whole file's last object", PackedWhole(Unpacked(one) + "x"),
       "the datafile has 1 bytes after its last object"},
      // A compressed object's stored size.
      {"a compressed object's stored size of -1",
       Unpacked(Contents(1, Object(DAT_DATA, Be32(0xFFFFFFFF) + Be32((uint32_t)-3) +
                                                 std::string("\x00\xED\xF0", 3)))),
       "object 0 has impossible sizes (-1 and -3)"},
      {"a compressed object's stored size of 0",
       Unpacked(Contents(1, Object(DAT_DATA, Be32(0) + Be32((uint32_t)-3)))),
       "object 0 unpacks to fewer bytes than its 3"},
      // A plain object's two sizes agree: the library reads by the second,
      // the load by the first, and would take the next object a byte late.
      {"a plain object's stored size a byte above its size",
       Unpacked(Contents(
           2, Object(DAT_DATA, Be32(5) + Be32(4) + "abcd") + Object(DAT_DATA, Chunk("efgh")))),
       "object 0 says it holds 5 bytes and also 4"},
      {"a nested object's stored size a byte above its size",
       Unpacked(Contents(
           1, Object(DAT_FILE,
                     Chunk(Contents(2, bitmap + Object(DAT_DATA, Be32(5) + Be32(4) + "abcd")))))),
       "object 0/1 says it holds 5 bytes and also 4"},
      {"a compressed object's unpacked size of -2147483648",
       Unpacked(Contents(
           1, Object(DAT_DATA, Be32(3) + Be32(0x80000000) + std::string("\x00\xED\xF0", 3)))),
       "object 0 has impossible sizes (3 and -2147483648)"},
      // Empty things, as the library reads them: no objects, an empty name.
      {"a datafile of no objects", Unpacked(Contents(0, "")), NULL},
      {"a datafile of -1 objects", Unpacked(Be32(0xFFFFFFFF)), "the datafile claims -1 objects"},
      {"a compressed whole file of no objects", PackedWhole(Unpacked(Contents(0, ""))), NULL},
      {"a nested datafile of no objects",
       Unpacked(Contents(1, Object(DAT_FILE, Chunk(Contents(0, ""))))), NULL},
      {"a nested datafile of 3 bytes",
       Unpacked(Contents(1, Object(DAT_FILE, Chunk(std::string(3, 0))))),
       "object 0 is a datafile of only 3 bytes"},
      {"a compressed nested datafile of no objects",
       Unpacked(Contents(1, Object(DAT_FILE, CompressedChunk(Contents(0, ""))))), NULL},
      {"an empty property",
       Unpacked(Contents(1, Object(DAT_DATA, Chunk("abcd"), Property("NAME", "")))), NULL},
      {"a property of -1 bytes",
       Unpacked(Contents(1, Be32(DAT_PROPERTY) + Be32(DAT_NAME) + Be32(0xFFFFFFFF) +
                                Object(DAT_DATA, Chunk("abcd")))),
       "object 0 has a property of -1 bytes"},
      // Short reads inside an object are its own, not the file's end.
      {"a nested object's sizes cut inside its datafile",
       Unpacked(Contents(1, Object(DAT_FILE, Chunk(Contents(2, bitmap) + Be32(DAT_DATA) + "ab")))),
       "object 0 ends inside object 0/1"},
      {"a compressed nested datafile whose stream stops inside its second object",
       Unpacked(Contents(1, Object(DAT_FILE, StreamCut(pair, 10)))),
       "object 0 unpacks to fewer bytes than its 270"},
      // Nesting: 15 datafiles within the file's own, not 16.
      {"datafiles nested 15 deep", Nested(15), NULL},
      {"datafiles nested 16 deep", Nested(16),
       "object 0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0 nests datafiles more than 16 deep"},
      // Bitmaps: at least a pixel each way, at most MaxBitmapSide, and
      // exactly the bytes of their pixels.
      {"a bitmap of 5 bytes",
       Unpacked(Contents(1, Object(DAT_BITMAP, Chunk(BitmapHead(8, 1, 1).substr(0, 5))))),
       "object 0 is a bitmap of only 5 bytes"},
      {"a bitmap of 1 x 1",
       Unpacked(Contents(1, Object(DAT_BITMAP, Chunk(BitmapContent(8, 1, 1))))), NULL},
      {"a bitmap of 0 x 1", Unpacked(Contents(1, Object(DAT_BITMAP, Chunk(BitmapHead(8, 0, 1))))),
       "object 0 is a bitmap of 0 x 1"},
      {"a bitmap of 1 x 0", Unpacked(Contents(1, Object(DAT_BITMAP, Chunk(BitmapHead(8, 1, 0))))),
       "object 0 is a bitmap of 1 x 0"},
      {"a bitmap of 4 x 0 with bytes",
       Unpacked(Contents(1, Object(DAT_BITMAP, Chunk(BitmapHead(32, 4, 0) + "abc")))),
       "object 0 is a bitmap of 4 x 0"},
      {"a bitmap a byte short",
       Unpacked(Contents(1, Object(DAT_BITMAP, Chunk(BitmapContent(32, 4, 3).substr(0, 41))))),
       "object 0 is a bitmap of 32 bits, 4 x 3, but holds 41 bytes where it needs 42"},
      {"a bitmap a byte long",
       Unpacked(Contents(1, Object(DAT_BITMAP, Chunk(BitmapContent(32, 4, 3) + "x")))),
       "object 0 is a bitmap of 32 bits, 4 x 3, but holds 43 bytes where it needs 42"},
      {"a bitmap 8192 wide",
       Unpacked(Contents(1, Object(DAT_BITMAP, ZerosChunk(BitmapHead(8, 8192, 1), 8192)))), NULL},
      {"a bitmap 8193 wide",
       Unpacked(Contents(1, Object(DAT_BITMAP, ZerosChunk(BitmapHead(8, 8193, 1), 8193)))),
       "object 0 is a bitmap of 8193 x 1, larger than the 8192 pixels a side the game takes"},
      {"a bitmap 8192 high",
       Unpacked(Contents(1, Object(DAT_BITMAP, ZerosChunk(BitmapHead(32, 1, 8192), 3 * 8192)))),
       NULL},
      {"a bitmap 8193 high",
       Unpacked(Contents(1, Object(DAT_BITMAP, ZerosChunk(BitmapHead(32, 1, 8193), 3 * 8193)))),
       "object 0 is a bitmap of 1 x 8193, larger than the 8192 pixels a side the game takes"},
      // 8-bit 32768 x 32768: 1 GiB of pixels, which the library would make
      // into 4 GiB at the game's depth in a size that wraps to 0. Its stream
      // holds only the first 64 KiB: the check refuses it by its sizes alone.
      {"an 8-bit bitmap of 32768 x 32768, compressed zeros",
       Unpacked(Contents(
           1, Object(DAT_BITMAP, PackedChunk(6 + (1L << 30),
                                             PackedZeros(BitmapHead(8, 32768, 32768), 1 << 16))))),
       "object 0 unpacks to 1073741830 bytes, which makes more than the 33554432 bytes the game "
       "takes"},
      {"the same in a file compressed whole",
       PackedWhole(Unpacked(Contents(
           1, Object(DAT_BITMAP, PackedChunk(6 + (1L << 30),
                                             PackedZeros(BitmapHead(8, 32768, 32768), 1 << 16)))))),
       "object 0 unpacks to 1073741830 bytes, which makes more than the 33554432 bytes the game "
       "takes"},
      // The objects of every level together.
      {"1024 objects", Unpacked(Contents(1024, EmptyObjects(1024))), NULL},
      {"1025 objects", Unpacked(Contents(1025, EmptyObjects(1025))),
       "the datafile claims 1025 objects, which makes more than the 1024 objects the game takes"},
      {"1024 objects with a nested datafile",
       Unpacked(Contents(1, Object(DAT_FILE, Chunk(Contents(1023, EmptyObjects(1023)))))), NULL},
      {"1025 objects with a nested datafile",
       Unpacked(Contents(1, Object(DAT_FILE, Chunk(Contents(1024, EmptyObjects(1024)))))),
       "object 0 claims 1024 objects, which makes more than the 1024 objects the game takes"},
  };
  // Types the game never holds, and two it may.
  const uint32_t refused[] = {DAT_FONT,       DAT_SAMPLE,   DAT_MIDI,      DAT_PATCH,  DAT_FLI,
                              DAT_RLE_SPRITE, DAT_C_SPRITE, DAT_XC_SPRITE, DAT_PALETTE};
  static std::vector<std::string> messages;
  messages.clear();
  messages.reserve(std::size(refused));
  for (uint32_t type : refused) {
    std::string id = Be32(type);
    messages.push_back("object 0 is of type '" + id + "', which the game's data never holds");
    cases.push_back({"an object of type '" + id + "'",
                     Unpacked(Contents(1, Object(type, Chunk("abcd")))), messages.back().c_str()});
  }
  cases.push_back(
      {"an object of type 'DATA'", Unpacked(Contents(1, Object(DAT_DATA, Chunk("abcd")))), NULL});
  cases.push_back({"an object of type 'info'",
                   Unpacked(Contents(1, Object(AL_ID('i', 'n', 'f', 'o'), Chunk("abcd")))), NULL});

  // All the file unpacks to, compressed whole: its bytes after the pack
  // layer's mark. A plain object takes 12 bytes and the datafile's head 8.
  const long most = MaxUnpackedBytes;
  auto whole = [](long zeros) {
    return "slh!" +
           PackedZeros("ALL." + Be32(1) + Be32(DAT_DATA) + Be32(zeros) + Be32(zeros), zeros);
  };
  cases.push_back({"a compressed file unpacking to the limit", whole(most - 20), NULL});
  cases.push_back({"a compressed file unpacking to a byte more", whole(most - 19),
                   "it unpacks to more than the 33554432 bytes the game takes"});
  // Or a compressed object's unpacked bytes on top of the file's own.
  auto inner = [](long padding) {
    std::string packed = ZerosChunk("", 16L << 20);
    return Unpacked(
        Contents(2, Object(DAT_DATA, packed) + Object(DAT_DATA, Chunk(std::string(padding, 'p')))));
  };
  long padding = most - (16L << 20) - 32 - (long)(ZerosChunk("", 16L << 20).size() - 8);
  cases.push_back({"a compressed object bringing it to the limit", inner(padding), NULL});
  cases.push_back({"a compressed object bringing it a byte past", inner(padding + 1),
                   "object 0 unpacks to 16777216 bytes, which makes more than the 33554432 bytes "
                   "the game takes"});
  // Two compressed objects, each well under the limit: their unpacked bytes
  // are added up.
  auto two = [](long padding) {
    std::string packed = ZerosChunk("", 12L << 20);
    return Unpacked(Contents(3, Object(DAT_DATA, packed) + Object(DAT_DATA, packed) +
                                    Object(DAT_DATA, Chunk(std::string(padding, 'p')))));
  };
  padding = most - (24L << 20) - 44 - 2 * (long)(ZerosChunk("", 12L << 20).size() - 8);
  cases.push_back({"two compressed objects bringing it to the limit", two(padding), NULL});
  cases.push_back({"two compressed objects bringing it a byte past", two(padding + 1),
                   "object 1 unpacks to 12582912 bytes, which makes more than the 33554432 bytes "
                   "the game takes"});
  return cases;
}

// Offsets of the structure in an unpacked datafile: its header and wherever a
// type id of the game's data appears.
std::vector<size_t> StructureOf(const std::string &file) {
  std::vector<size_t> hot = {0, 8};
  for (const char *id : {"BMP ", "FILE", "prop"})
    for (size_t at = file.find(id); at != std::string::npos; at = file.find(id, at + 1))
      hot.push_back(at);
  return hot;
}

std::string RealDatafile() { return ReadAll("veldrak.dat"); }

// Where the type ids of an uncompressed datafile's top-level objects sit.
std::vector<size_t> TypeIdsOf(const std::string &file) {
  auto be32 = [&file](size_t at) {
    return (uint32_t)(unsigned char)file[at] << 24 | (uint32_t)(unsigned char)file[at + 1] << 16 |
           (uint32_t)(unsigned char)file[at + 2] << 8 | (uint32_t)(unsigned char)file[at + 3];
  };
  std::vector<size_t> at;
  size_t pos = 12;
  for (uint32_t i = 0, count = be32(8); i < count && pos + 12 <= file.size(); i++) {
    while (be32(pos) == (uint32_t)DAT_PROPERTY) pos += 12 + be32(pos + 8);
    at.push_back(pos);
    pos += 12 + be32(pos + 4);
  }
  return at;
}

std::string WithType(std::string file, size_t at, uint32_t type) {
  return file.replace(at, 4, Be32(type));
}

}  // namespace

#endif
