#include "datafile.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "blockstream.h"
#include "chunkstream.h"
#include "lzssstream.h"

namespace {

int32_t Be32(const unsigned char *b) {
  return static_cast<int32_t>((uint32_t)b[0] << 24 | (uint32_t)b[1] << 16 | (uint32_t)b[2] << 8 |
                              (uint32_t)b[3]);
}

// Each nesting level costs stack here and in the library's loader, which
// recurses the same way.
const int MaxDepth = 16;

// Types whose contents something trusts: fonts, samples, MIDI and the three
// sprite kinds go to loaders of their own in the library; palettes, patches
// and FLI animations it keeps as plain bytes, but whoever uses one (as a
// palette, a patch set or an animation to play) relies on a layout this check
// does not walk. The game's data holds none of them and the game uses only
// bitmaps, so refusing them all costs nothing.
const int32_t RefusedTypes[] = {DAT_FONT,       DAT_SAMPLE,   DAT_MIDI,      DAT_PATCH,  DAT_FLI,
                                DAT_RLE_SPRITE, DAT_C_SPRITE, DAT_XC_SPRITE, DAT_PALETTE};

// Bytes per pixel of a stored bitmap; negative depths carry alpha. 0 for a
// depth the library does not load.
int StoredBytesPerPixel(int bits) {
  switch (bits) {
    case 8:
      return 1;
    case 15:
    case 16:
      return 2;
    case 24:
    case 32:
      return 3;
    case -32:
      return 4;
    default:
      return 0;
  }
}

class DatafileWalk {
 public:
  // unpacked: what the file's own bytes came to, after the pack layer.
  DatafileWalk(BlockStream &file, long unpacked, char *why, size_t size)
      : file_(file), why_(why), size_(size), buffer_(1 << 16), unpacked_(unpacked) {}

  bool Datafile(Stream &s, int depth);

 private:
  struct Frame {
    int index;           // position of the object within its datafile
    ChunkStream *chunk;  // its stored bytes, once its sizes are read
    LzssStream *lzss;    // what they unpack to, when compressed
  };

  bool Object(Stream &s, int depth, int32_t type);
  bool Content(Stream &s, int depth, int32_t type);
  bool Bitmap(Stream &s);
  bool Field(Stream &s, int32_t *value);
  bool Take(Stream &s, unsigned char *dst, long n);
  bool Skip(Stream &s, long n);
  bool Fits(Stream &s, long n, const char *what);
  bool Ran(long missing);
  bool Fail(const char *format, ...);
  void Path(int depth, char *out, size_t size);
  const char *Name(int depth);
  const char *Owner(int depth);

  BlockStream &file_;
  char *why_;
  size_t size_;
  std::vector<unsigned char> buffer_;
  long unpacked_;     // bytes of every level so far, each compressed one unpacked
  long objects_ = 0;  // objects of every level so far
  Frame frames_[MaxDepth + 1];
  int depth_ = 0;  // frames_[0..depth_) are the objects being read
  char name_[2][16 * MaxDepth + 16];
};

bool DatafileWalk::Fail(const char *format, ...) {
  if (why_ && size_) {
    va_list args;
    va_start(args, format);
    vsnprintf(why_, size_, format, args);
    va_end(args);
  }
  return false;
}

// "object 4/2": the object being read at that depth, numbered as the loaded
// datafile numbers it, nested ones after their parents. Name and Owner keep
// their texts apart, so one message can hold both.
void DatafileWalk::Path(int depth, char *out, size_t size) {
  int n = snprintf(out, size, "object ");
  for (int i = 0; i < depth && n >= 0 && (size_t)n < size; i++)
    n += snprintf(out + n, size - n, i ? "/%d" : "%d", frames_[i].index);
}

const char *DatafileWalk::Name(int depth) {
  Path(depth, name_[0], sizeof name_[0]);
  return name_[0];
}

const char *DatafileWalk::Owner(int depth) {
  if (depth == 0) return "the datafile";
  Path(depth, name_[1], sizeof name_[1]);
  return name_[1];
}

// A read came up short although no declared size said it would.
bool DatafileWalk::Ran(long missing) {
  if (file_.Dry()) {
    // Report what the innermost object still lacks; in the file's own header,
    // the missing bytes of the field being read.
    for (int i = depth_ - 1; i >= 0; i--)
      if (frames_[i].chunk)
        return Fail("the file ends inside %s (needs %ld more bytes)", Name(i + 1),
                    frames_[i].chunk->Left());
    if (depth_ == 0) return Fail("the file ends inside its header (needs %ld more bytes)", missing);
    return Fail("the file ends inside %s (needs %ld more bytes)", Name(depth_), missing);
  }
  for (int i = depth_ - 1; i >= 0; i--)
    if (frames_[i].lzss && frames_[i].lzss->Starved())
      return Fail("%s unpacks to fewer bytes than its %ld", Name(i + 1), frames_[i].lzss->Size());
  return Fail("%s ends early", Name(depth_));
}

bool DatafileWalk::Take(Stream &s, unsigned char *dst, long n) {
  long left = s.Left();
  if (left < n) {
    if (&s != &file_) return Fail("%s ends inside %s", Owner(depth_ - 1), Name(depth_));
    return Fail("the file ends inside %s (needs %ld more bytes)",
                depth_ ? Name(depth_) : "its header", n - left);
  }
  long got = s.Read(dst, n);
  if (got < n) return Ran(n - got);
  return true;
}

bool DatafileWalk::Field(Stream &s, int32_t *value) {
  unsigned char b[4];
  if (!Take(s, b, 4)) return false;
  *value = Be32(b);
  return true;
}

// Reads through the bytes rather than seeking: a compressed file can only be
// walked, and reading stops at its real end however large a size claims to be.
bool DatafileWalk::Skip(Stream &s, long n) {
  while (n > 0) {
    long step = n < (long)buffer_.size() ? n : (long)buffer_.size();
    if (!Take(s, buffer_.data(), step)) return false;
    n -= step;
  }
  return true;
}

// Whether n more bytes, as a size field declares them, can be in s. what is
// "" for the object itself, else the part of it they belong to.
bool DatafileWalk::Fits(Stream &s, long n, const char *what) {
  long left = s.Left();
  if (n <= left) return true;
  if (&s == &file_)
    return Fail("the file ends inside %s%s (needs %ld more bytes)", what, Name(depth_), n - left);
  return Fail("%s%s claims %ld bytes, but %s has only %ld left", what, Name(depth_), n,
              Owner(depth_ - 1), left);
}

// Below, each part of the walk is followed by its assembly: the datafile put
// together from bytes the walk has passed, read in the same order.
// load_datafile itself cannot take bytes from memory, and its own failure path
// frees a block twice when memory runs out; so the levels are put together
// here, with every allocation's failure handled. Bitmaps are made as the
// library's loader makes them, but their pixels read in blocks, where it
// takes them a byte at a time. Each object is made straight from its stream,
// compressed ones unpacked as they are read, with no copy between.

int32_t Next32(Stream &s) {
  unsigned char b[4] = {0, 0, 0, 0};
  s.Read(b, 4);
  return Be32(b);
}

void Pass(Stream &s, long n) {
  unsigned char skipped[4096];
  while (n > 0) {
    long got = s.Read(skipped, n < (long)sizeof skipped ? n : (long)sizeof skipped);
    if (got <= 0) return;
    n -= got;
  }
}

DATAFILE *LoadLevel(Stream &s);
void *LoadObject(Stream &s, int32_t type, long *kept);
void *LoadContent(int32_t type, Stream &s, long size);
void *LoadBitmap(Stream &s);

bool DatafileWalk::Datafile(Stream &s, int depth) {
  int32_t count;
  if (!Field(s, &count)) return false;
  if (count < 0) return Fail("%s claims %d objects", Owner(depth), count);
  // Every object takes at least its type and its two sizes.
  long left = s.Left();
  if (count > left / 12)
    return Fail("%s claims %d objects, more than its %ld bytes can hold", Owner(depth), count,
                left);
  if (count > MaxObjects - objects_)
    return Fail("%s claims %d objects, which makes more than the %ld objects the game takes",
                Owner(depth), count, MaxObjects);
  objects_ += count;

  for (int32_t i = 0; i < count; i++) {
    frames_[depth] = Frame{(int)i, NULL, NULL};
    depth_ = depth + 1;
    int32_t type;
    if (!Field(s, &type)) return false;
    while (type == DAT_PROPERTY) {
      int32_t kind, length;
      if (!Field(s, &kind) || !Field(s, &length)) return false;
      if (length < 0) return Fail("%s has a property of %d bytes", Name(depth_), length);
      if (!Fits(s, length, "a property of ")) return false;
      if (!Skip(s, length)) return false;
      if (!Field(s, &type)) return false;
    }
    if (!Object(s, depth, type)) return false;
  }
  depth_ = depth;

  // The library would ignore anything after the last object, but a count or a
  // size that no longer matches the bytes is damage all the same.
  left = s.Left();
  if (left > 0) return Fail("%s has %ld bytes after its last object", Owner(depth), left);
  return true;
}

// Names and other properties are passed over: the game finds its objects by
// position alone.
DATAFILE *LoadLevel(Stream &s) {
  int32_t count = Next32(s);
  DATAFILE *dat = static_cast<DATAFILE *>(calloc((size_t)count + 1, sizeof(DATAFILE)));
  if (!dat) return NULL;
  for (int32_t i = 0; i <= count; i++) dat[i].type = DAT_END;
  for (int32_t i = 0; i < count; i++) {
    int32_t type = Next32(s);
    while (type == DAT_PROPERTY) {
      Next32(s);
      Pass(s, Next32(s));
      type = Next32(s);
    }
    long size = 0;
    void *object = LoadObject(s, type, &size);
    if (!object) {
      unload_datafile(dat);
      return NULL;
    }
    dat[i].dat = object;
    dat[i].type = type;
    dat[i].size = size;
  }
  return dat;
}

bool DatafileWalk::Object(Stream &s, int depth, int32_t type) {
  int32_t stored, size;
  if (!Field(s, &stored) || !Field(s, &size)) return false;
  Frame &frame = frames_[depth];

  if (size >= 0) {
    if (stored != size)
      return Fail("%s says it holds %d bytes and also %d", Name(depth_), stored, size);
    if (!Fits(s, size, "")) return false;
    ChunkStream chunk(s, size);
    frame.chunk = &chunk;
    bool ok = Content(chunk, depth, type);
    frame.chunk = NULL;
    return ok;
  }

  // Compressed: the stored size, then the unpacked size negated.
  if (size == INT32_MIN || stored < 0)
    return Fail("%s has impossible sizes (%d and %d)", Name(depth_), stored, size);
  if (!Fits(s, stored, "")) return false;
  if (-(long)size > MaxUnpackedBytes - unpacked_)
    return Fail("%s unpacks to %ld bytes, which makes more than the %ld bytes the game takes",
                Name(depth_), -(long)size, MaxUnpackedBytes);
  unpacked_ += -(long)size;
  ChunkStream packed(s, stored);
  LzssStream plain(packed, -(long)size);
  if (!plain.Ready()) throw std::bad_alloc();
  frame.chunk = &packed;
  frame.lzss = &plain;
  bool ok = Content(plain, depth, type);
  if (ok && plain.Unsure())
    ok = Fail("%s's compressed bytes copy from parts never unpacked", Name(depth_));
  // The library's decoder stops when it has the unpacked size; bytes of this
  // object left unread would be taken for the next one.
  if (ok && plain.Unread() != 0)
    ok = Fail("%s unpacks to its %d bytes with %ld of its %d stored bytes unread", Name(depth_),
              -size, plain.Unread(), stored);
  frame.chunk = NULL;
  frame.lzss = NULL;
  return ok;
}

// Sets *kept to the size load_datafile gives the object.
void *LoadObject(Stream &s, int32_t type, long *kept) {
  int32_t stored = Next32(s), size = Next32(s);
  ChunkStream chunk(s, stored);
  void *object = NULL;
  if (size >= 0) {
    *kept = size;
    object = LoadContent(type, chunk, size);
  } else {
    *kept = -(long)size;
    LzssStream plain(chunk, -(long)size);
    if (plain.Ready()) object = LoadContent(type, plain, -(long)size);
  }
  // Nothing is left of a walked object once it is made; only a failure leaves some.
  Pass(chunk, chunk.Left());
  return object;
}

// s holds exactly the object's bytes; every branch reads all of them.
bool DatafileWalk::Content(Stream &s, int depth, int32_t type) {
  if (type == DAT_FILE) {
    if (s.Left() < 4) return Fail("%s is a datafile of only %ld bytes", Name(depth_), s.Left());
    if (depth + 1 >= MaxDepth)
      return Fail("%s nests datafiles more than %d deep", Name(depth_), MaxDepth);
    return Datafile(s, depth + 1);
  }
  if (type == DAT_BITMAP) return Bitmap(s);
  // The unused slots of the library's table of loaders carry this id and no
  // loader, so load_datafile would call through an empty slot.
  if (type == DAT_END)
    return Fail("%s is of type FF FF FF FF, the id of no kind of object", Name(depth_));
  for (int32_t refused : RefusedTypes)
    if (type == refused) {
      char id[5] = {(char)(type >> 24), (char)(type >> 16), (char)(type >> 8), (char)type, 0};
      return Fail("%s is of type '%s', which the game's data never holds", Name(depth_), id);
    }
  // Anything else the library keeps as plain bytes.
  return Skip(s, s.Left());
}

void *LoadContent(int32_t type, Stream &s, long size) {
  if (type == DAT_FILE) return LoadLevel(s);
  if (type == DAT_BITMAP) return LoadBitmap(s);
  // Anything else the library keeps as its plain bytes.
  void *copy = malloc(size > 0 ? size : 1);
  if (copy && size > 0) s.Read(static_cast<unsigned char *>(copy), size);
  return copy;
}

bool DatafileWalk::Bitmap(Stream &s) {
  long size = s.Left();
  if (size < 6) return Fail("%s is a bitmap of only %ld bytes", Name(depth_), size);
  unsigned char head[6];
  if (!Take(s, head, 6)) return false;
  int bits = (int16_t)(head[0] << 8 | head[1]);
  int w = head[2] << 8 | head[3];
  int h = head[4] << 8 | head[5];
  int perPixel = StoredBytesPerPixel(bits);
  if (!perPixel)
    return Fail("%s is a bitmap of %d bits, a depth the library does not load", Name(depth_), bits);
  if (w == 0 || h == 0) return Fail("%s is a bitmap of %d x %d", Name(depth_), w, h);
  if (w > MaxBitmapSide || h > MaxBitmapSide)
    return Fail("%s is a bitmap of %d x %d, larger than the %d pixels a side the game takes",
                Name(depth_), w, h, MaxBitmapSide);
  long long need = 6 + (long long)w * h * perPixel;
  if (need != size)
    return Fail("%s is a bitmap of %d bits%s, %d x %d, but holds %ld bytes where it needs %lld",
                Name(depth_), bits < 0 ? -bits : bits, bits < 0 ? " with alpha" : "", w, h, size,
                need);
  return Skip(s, size - 6);
}

// Stored pixels read at once, whole rows of them: some twenty of the game's
// widest rows, still in the cache while they are made into pixels.
const long PixelBlock = 1 << 16;

// Turns count stored pixels at from into the bitmap's own at to, as the
// library's read_bitmap makes each one. to is at or before from, and a pixel
// is written only once all it overwrites has been read.
void MakePixels(const unsigned char *from, unsigned char *to, long count, int bits, bool alpha) {
  switch (bits) {
    case 15:
    case 16:
      // Stored as 16 bits, low byte first, whichever the depth.
      for (long i = 0; i < count; i++, from += 2) {
        int c = from[0] | from[1] << 8;
        int r = _rgb_scale_5[(c >> 11) & 0x1F];
        int g = _rgb_scale_6[(c >> 5) & 0x3F];
        int b = _rgb_scale_5[c & 0x1F];
        reinterpret_cast<uint16_t *>(to)[i] =
            (uint16_t)(bits == 15 ? makecol15(r, g, b) : makecol16(r, g, b));
      }
      break;
    case 24:
      for (long i = 0; i < count; i++, from += 3, to += 3) {
        int c = makecol24(from[0], from[1], from[2]);
        WRITE3BYTES(to, c);
      }
      break;
    case 32:
      for (long i = 0; i < count; i++, from += alpha ? 4 : 3)
        reinterpret_cast<uint32_t *>(to)[i] =
            (uint32_t)makeacol32(from[0], from[1], from[2], alpha ? from[3] : 0);
      break;
  }
}

// The library's read_bitmap, which load_datafile calls for a bitmap object:
// made at its stored depth, then blitted to the depth the colour conversion
// asks for. The check has passed only depths of 8 bits and more, and alpha
// only at 32. A memory bitmap's rows follow one another from its dat, as the
// library's own 8-bit read relies on, so a block of rows is read in one go;
// a 32-bit pixel is stored in 3 bytes and kept in 4, so those are read into
// the block's end and spread forward.
void *LoadBitmap(Stream &s) {
  unsigned char head[6] = {0, 0, 0, 0, 0, 0};
  s.Read(head, 6);
  int bits = (int16_t)(head[0] << 8 | head[1]);
  int w = head[2] << 8 | head[3];
  int h = head[4] << 8 | head[5];
  int stored = StoredBytesPerPixel(bits);
  bool alpha = bits < 0;
  if (alpha) bits = -bits;
  int kept = (bits + 7) / 8;
  int depth = _color_load_depth(bits, alpha);

  BITMAP *bmp = create_bitmap_ex(bits, w, h);
  if (!bmp) return NULL;
  int rows = (int)(PixelBlock / ((long)w * stored));
  if (rows < 1) rows = 1;
  for (int y = 0; y < h; y += rows) {
    long count = (long)w * (rows < h - y ? rows : h - y);
    unsigned char *to = bmp->line[y];
    unsigned char *from = to + count * (kept - stored);
    s.Read(from, count * stored);
    MakePixels(from, to, count, bits, alpha);
  }

  if (depth != bits) {
    BITMAP *read = bmp;
    bmp = create_bitmap_ex(depth, w, h);
    if (bmp) blit(read, bmp, 0, 0, 0, 0, w, h);
    // The library leaks the first when the second cannot be made.
    destroy_bitmap(read);
  }
  return bmp;
}

}  // namespace

int CheckDatafile(Blocks &bytes, char *why, size_t size) {
  // The pack layer's mark says whether the rest is compressed as one stream.
  unsigned char mark[4] = {0, 0, 0, 0};
  BlockStream file(bytes, false);
  file.Read(mark, 4);
  int32_t magic = Be32(mark);
  if (magic != (int32_t)F_PACK_MAGIC && magic != (int32_t)F_NOPACK_MAGIC) {
    Say(why, size, "it is not an Allegro datafile");
    return 0;
  }
  if (magic == (int32_t)F_NOPACK_MAGIC) {
    // The mark goes; the rest stays where it was read.
    size_t drop = 4;
    for (Bytes &b : bytes) {
      size_t n = b.size() < drop ? b.size() : drop;
      b.erase(b.begin(), b.begin() + n);
      if ((drop -= n) == 0) break;
    }
  } else {
    // A compressed file only tells its length by running out; the limit is
    // one byte past what the game takes, to see that it goes on.
    // The file is given back only once it is all unpacked: blocks made after
    // one of the same size is given back may come from the C library's heap,
    // which keeps them when they are given back in turn, where those made
    // before have mappings of their own that go back to the system whole.
    Blocks plain;
    {
      ChunkStream packed(file, file.Left());
      LzssStream unpacked(packed, MaxUnpackedBytes + 1);
      if (!unpacked.Ready()) throw std::bad_alloc();
      long got, total = 0;
      do {
        plain.emplace_back();
        plain.back().resize(FileBlock);
        got = unpacked.Read(plain.back().data(), (long)FileBlock);
        plain.back().resize(got);
        plain.back().shrink_to_fit();
        total += got;
      } while (got == (long)FileBlock);
      if (total > MaxUnpackedBytes) {
        Say(why, size, "it unpacks to more than the %ld bytes the game takes", MaxUnpackedBytes);
        return 0;
      }
      if (unpacked.Unsure()) {
        Say(why, size, "its compressed bytes copy from parts never unpacked");
        return 0;
      }
    }
    bytes.swap(plain);
  }

  BlockStream s(bytes, false);
  unsigned char head[4];
  if (s.Read(head, 4) != 4) {
    Say(why, size, "the file ends inside its header");
    return 0;
  }
  if (Be32(head) != DAT_MAGIC) {
    Say(why, size, "it is not an Allegro datafile");
    return 0;
  }
  DatafileWalk walk(s, s.Left() + 4, why, size);
  return walk.Datafile(s, 0) ? 1 : 0;
}

DATAFILE *LoadCheckedDatafile(Blocks &plain) {
  BlockStream s(plain, true);
  Pass(s, 4);
  DATAFILE *dat = LoadLevel(s);
  Blocks().swap(plain);
  return dat;
}

FileFault OpenDatafile(const char *path, DATAFILE **loaded, char *why, size_t size) {
  Blocks bytes;
  FileFault fault = ReadWholeFile(path, MaxDatafileBytes, bytes, why, size);
  if (fault != FileOk) return fault;
  try {
    if (!CheckDatafile(bytes, why, size)) return FileDamaged;
  } catch (const std::bad_alloc &) {
    Say(why, size, "there is not enough memory to check it");
    return FileNoMemory;
  }
  DATAFILE *dat = LoadCheckedDatafile(bytes);
  if (!dat) {
    Say(why, size, "there is not enough memory to load it");
    return FileNoMemory;
  }
  *loaded = dat;
  return FileOk;
}
