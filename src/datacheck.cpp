#include "datacheck.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#ifndef O_BINARY
#define O_BINARY 0
#endif

namespace {

void Say(char *why, size_t size, const char *format, ...) {
  if (!why || size == 0) return;
  va_list args;
  va_start(args, format);
  vsnprintf(why, size, format, args);
  va_end(args);
}

int32_t Be32(const unsigned char *b) {
  return static_cast<int32_t>((uint32_t)b[0] << 24 | (uint32_t)b[1] << 16 | (uint32_t)b[2] << 8 |
                              (uint32_t)b[3]);
}

uint32_t Le32(const unsigned char *b) {
  return (uint32_t)b[3] << 24 | (uint32_t)b[2] << 16 | (uint32_t)b[1] << 8 | (uint32_t)b[0];
}

int Le16(const unsigned char *b) { return b[1] << 8 | b[0]; }

// ---------------------------------------------------------------------------
// Datafile

// The bytes of one level of the file: the whole file, an object's stored bytes,
// or what a compressed object unpacks to.
class Stream {
 public:
  virtual ~Stream() {}
  // Fewer than n bytes only where the data runs out.
  virtual long Read(unsigned char *dst, long n) = 0;
  // How many bytes are still to come.
  virtual long Left() const = 0;
  // One byte, or EOF: the library's bitmap loader asks for its pixels so.
  virtual int Byte() {
    unsigned char c;
    return Read(&c, 1) == 1 ? c : EOF;
  }
};

// Bytes already in memory: the file as read, or what it unpacked to.
class MemoryStream : public Stream {
 public:
  MemoryStream(const unsigned char *p, long n) : p_(p), left_(n) {}
  long Read(unsigned char *dst, long n) override {
    long got = n < left_ ? n : left_;
    if (got < n) dry_ = true;
    if (got > 0) memcpy(dst, p_, got);
    p_ += got;
    left_ -= got;
    return got;
  }
  long Left() const override { return left_; }
  int Byte() override {
    if (left_ == 0) {
      dry_ = true;
      return EOF;
    }
    left_--;
    return *p_++;
  }
  bool Dry() const { return dry_; }
  const unsigned char *At() const { return p_; }
  void Skip(long n) {
    if (n > left_) n = left_;
    p_ += n;
    left_ -= n;
  }

 private:
  const unsigned char *p_;
  long left_;
  bool dry_ = false;
};

class ChunkStream : public Stream {
 public:
  ChunkStream(Stream &parent, long size) : parent_(parent), left_(size) {}
  long Read(unsigned char *dst, long n) override {
    long want = n < left_ ? n : left_;
    long got = parent_.Read(dst, want);
    left_ -= got;
    return got;
  }
  long Left() const override { return left_; }

 private:
  Stream &parent_;
  long left_;
};

// The library's decoder starts with a window whose last F bytes hold whatever
// the heap held, so a damaged stream that copies from them unpacks differently
// from one run to the next: here and in load_datafile alike. A sound stream
// never does, since the packer only matches bytes already unpacked or the
// zeroed part of the window. This follows the stream's own parse to catch it.
class LzssGuard {
 public:
  LzssGuard() {
    for (int i = 0; i < N; i++) written_[i] = i < N - F;
  }
  void Feed(const unsigned char *p, long n) {
    for (long k = 0; k < n && !unsure_; k++) Byte(p[k]);
  }
  bool Unsure() const { return unsure_; }

 private:
  static const int N = 4096, F = 18, Threshold = 2;

  void Byte(unsigned c) {
    if (state_ == Boundary) {
      // Every item shifts the flags; when they run out, this byte is the next eight.
      if (((flags_ >>= 1) & 256) == 0) {
        flags_ = c | 0xFF00;
        state_ = ItemStart;
        return;
      }
      state_ = ItemStart;
    }
    if (state_ == ItemStart) {
      if (flags_ & 1) {
        Put();
        state_ = Boundary;
      } else {
        first_ = c;
        state_ = CopySecond;
      }
      return;
    }
    int from = first_ | (c & 0xF0) << 4;
    int count = (int)(c & 0x0F) + Threshold + 1;
    for (int k = 0; k < count; k++) {
      if (!written_[(from + k) & (N - 1)]) unsure_ = true;
      Put();
    }
    state_ = Boundary;
  }
  void Put() {
    written_[r_] = true;
    r_ = (r_ + 1) & (N - 1);
  }

  bool written_[N];
  int r_ = N - F;
  unsigned flags_ = 0;
  unsigned first_ = 0;
  enum { Boundary, ItemStart, CopySecond } state_ = Boundary;
  bool unsure_ = false;
};

// A PACKFILE that reads a Stream, for the library's decoder and loaders. guard,
// when given, sees every byte that goes through.
class StreamFile {
 public:
  StreamFile(Stream &s, LzssGuard *guard = NULL) : s_(s), guard_(guard) {
    static const PACKFILE_VTABLE table = {Close,  Getc,  Ungetc, Fread, Putc,
                                          Fwrite, Fseek, Feof,   Ferror};
    f_ = pack_fopen_vtable(&table, this);
  }
  ~StreamFile() {
    if (f_) pack_fclose(f_);
  }
  StreamFile(const StreamFile &) = delete;
  StreamFile &operator=(const StreamFile &) = delete;
  PACKFILE *Get() const { return f_; }

 private:
  static int Close(void *) { return 0; }
  static int Getc(void *p) {
    StreamFile &self = *static_cast<StreamFile *>(p);
    int c = self.s_.Byte();
    if (c != EOF && self.guard_) {
      unsigned char b = (unsigned char)c;
      self.guard_->Feed(&b, 1);
    }
    return c;
  }
  static int Ungetc(int, void *) { return EOF; }
  static long Fread(void *dst, long n, void *p) {
    StreamFile &self = *static_cast<StreamFile *>(p);
    long got = self.s_.Read(static_cast<unsigned char *>(dst), n);
    if (self.guard_) self.guard_->Feed(static_cast<unsigned char *>(dst), got);
    return got;
  }
  static int Putc(int, void *) { return EOF; }
  static long Fwrite(const void *, long, void *) { return 0; }
  static int Fseek(void *p, int offset) {
    unsigned char skipped[256];
    while (offset > 0) {
      long step = offset < (int)sizeof skipped ? offset : (long)sizeof skipped;
      if (Fread(skipped, step, p) != step) return -1;
      offset -= (int)step;
    }
    return offset == 0 ? 0 : -1;
  }
  static int Feof(void *p) { return static_cast<StreamFile *>(p)->s_.Left() == 0; }
  static int Ferror(void *) { return 0; }

  Stream &s_;
  LzssGuard *guard_;
  PACKFILE *f_ = NULL;
};

// Unpacks compressed bytes with the library's own decoder, so a damaged
// stream unpacks here exactly as it would in the library's loader.
class LzssStream : public Stream {
 public:
  LzssStream(ChunkStream &packed, long size)
      : packed_(packed), size_(size), left_(size), input_(packed, &guard_) {
    unpacker_ = create_lzss_unpack_data();
  }
  ~LzssStream() override {
    if (unpacker_) free_lzss_unpack_data(unpacker_);
  }
  bool Ready() const { return input_.Get() && unpacker_; }
  long Read(unsigned char *dst, long n) override {
    long want = n < left_ ? n : left_;
    // lzss_read always writes at least one byte, so never ask it for none.
    if (want <= 0) return 0;
    long got = lzss_read(input_.Get(), unpacker_, (int)want, dst);
    if (got < 0) got = 0;
    left_ -= got;
    return got;
  }
  long Left() const override { return left_; }
  long Size() const { return size_; }
  // The stored bytes ran out before the unpacked size was reached.
  bool Starved() const { return left_ > 0 && packed_.Left() == 0; }
  bool Unsure() const { return guard_.Unsure(); }

 private:
  ChunkStream &packed_;
  long size_;
  long left_;
  LzssGuard guard_;
  StreamFile input_;
  LZSS_UNPACK_DATA *unpacker_ = NULL;
};

// Each nesting level costs stack here and in the library's loader, which
// recurses the same way.
const int MaxDepth = 16;

// Types the library hands to loaders of their own. Their contents are not
// checked here and the game's data holds none of them, so they are refused.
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
  DatafileWalk(MemoryStream &file, char *why, size_t size)
      : file_(file), why_(why), size_(size), buffer_(1 << 16) {}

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

  MemoryStream &file_;
  char *why_;
  size_t size_;
  std::vector<unsigned char> buffer_;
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

bool DatafileWalk::Datafile(Stream &s, int depth) {
  int32_t count;
  if (!Field(s, &count)) return false;
  if (count < 0) return Fail("%s claims %d objects", Owner(depth), count);
  // Every object takes at least its type and its two sizes.
  long left = s.Left();
  if (count > left / 12)
    return Fail("%s claims %d objects, more than its %ld bytes can hold", Owner(depth), count,
                left);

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
  if (ok && packed.Left() != 0)
    ok = Fail("%s unpacks to its %d bytes with %ld of its %d stored bytes unread", Name(depth_),
              -size, packed.Left(), stored);
  frame.chunk = NULL;
  frame.lzss = NULL;
  return ok;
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
  long long need = 6 + (long long)w * h * perPixel;
  if (need != size)
    return Fail("%s is a bitmap of %d bits%s, %d x %d, but holds %ld bytes where it needs %lld",
                Name(depth_), bits < 0 ? -bits : bits, bits < 0 ? " with alpha" : "", w, h, size,
                need);
  return Skip(s, size - 6);
}

// The library's loader of bitmap objects, found as load_datafile finds it.
typedef void *(*ObjectLoader)(PACKFILE *f, long size);
ObjectLoader BitmapLoader() {
  for (int i = 0; i < MAX_DATAFILE_TYPES; i++)
    if (_datafile_type[i].type == DAT_BITMAP) return _datafile_type[i].load;
  return NULL;
}

DATAFILE *LoadLevel(MemoryStream &s);

// One object's content, from bytes the check has walked. load_datafile itself
// cannot take bytes from memory, and its own failure path frees a block twice
// when memory runs out; so the levels are put together here, with every
// allocation's failure handled, and only the bitmaps go to the library's loader.
void *LoadContent(int32_t type, const unsigned char *p, long size) {
  MemoryStream s(p, size);
  if (type == DAT_FILE) return LoadLevel(s);
  if (type == DAT_BITMAP) {
    ObjectLoader load = BitmapLoader();
    StreamFile f(s);
    if (!load || !f.Get()) return NULL;
    return load(f.Get(), size);
  }
  // Anything else the library keeps as its plain bytes.
  void *copy = malloc(size > 0 ? size : 1);
  if (copy && size > 0) memcpy(copy, p, size);
  return copy;
}

// Names and other properties are passed over: the game finds its objects by
// position alone.
DATAFILE *LoadLevel(MemoryStream &s) {
  unsigned char b[12];
  s.Read(b, 4);
  int32_t count = Be32(b);
  DATAFILE *dat = static_cast<DATAFILE *>(calloc((size_t)count + 1, sizeof(DATAFILE)));
  if (!dat) return NULL;
  for (int32_t i = 0; i <= count; i++) dat[i].type = DAT_END;
  for (int32_t i = 0; i < count; i++) {
    s.Read(b, 4);
    int32_t type = Be32(b);
    while (type == DAT_PROPERTY) {
      s.Read(b, 8);
      s.Skip(Be32(b + 4));
      s.Read(b, 4);
      type = Be32(b);
    }
    s.Read(b, 8);
    int32_t stored = Be32(b), size = Be32(b + 4);
    const unsigned char *content = s.At();
    void *object;
    if (size >= 0) {
      object = LoadContent(type, content, size);
    } else {
      MemoryStream packedBytes(content, stored);
      ChunkStream packed(packedBytes, stored);
      LzssStream plain(packed, -(long)size);
      unsigned char *unpacked = static_cast<unsigned char *>(malloc(-(long)size));
      object = NULL;
      if (unpacked && plain.Ready() && plain.Read(unpacked, -(long)size) == -(long)size)
        object = LoadContent(type, unpacked, -(long)size);
      free(unpacked);
    }
    s.Skip(stored);
    if (!object) {
      unload_datafile(dat);
      return NULL;
    }
    dat[i].dat = object;
    dat[i].type = type;
    dat[i].size = size >= 0 ? size : -(long)size;
  }
  return dat;
}

// ---------------------------------------------------------------------------
// Wave

bool ChunkIs(const unsigned char *id, const char *name) { return memcmp(id, name, 4) == 0; }

// A chunk id for a message, with anything unprintable shown as '?'.
void ShowId(const unsigned char *id, char out[5]) {
  for (int i = 0; i < 4; i++) out[i] = id[i] >= 32 && id[i] < 127 ? (char)id[i] : '?';
  out[4] = 0;
}

struct WaveFormat {
  int channels, bits;
  uint32_t rate;
};

// Whether a fmt chunk's first 16 bytes describe a sound the game can play.
bool FormatIsPlayable(const unsigned char *fmt, WaveFormat *out, char *why, size_t size) {
  int format = Le16(fmt), channels = Le16(fmt + 2), bits = Le16(fmt + 14);
  uint32_t rate = Le32(fmt + 4);
  if (format != 1) {
    Say(why, size, "its sound is stored in format %d, not plain PCM", format);
    return false;
  }
  if (channels != 1 && channels != 2) {
    Say(why, size, "its sound has %d channels", channels);
    return false;
  }
  if (bits != 8 && bits != 16) {
    Say(why, size, "its samples are %d bits", bits);
    return false;
  }
  if (rate < 1000 || rate > 192000) {
    Say(why, size, "its sample rate is %u Hz", (unsigned)rate);
    return false;
  }
  *out = WaveFormat{channels, bits, rate};
  return true;
}

// Whether a data chunk of length bytes, read with format, is a sound the
// strike can play.
bool SoundIsPlayable(long long length, const WaveFormat &format, char *why, size_t size) {
  int frame = format.channels * format.bits / 8;
  if (length < frame) {
    Say(why, size, "its data chunk holds %lld bytes, less than one sample frame of %d", length,
        frame);
    return false;
  }
  // The library sizes the sample in whole frames and then reads the whole chunk.
  if (length % frame) {
    Say(why, size, "its data chunk of %lld bytes ends inside a sample frame of %d", length, frame);
    return false;
  }
  double seconds = (double)(length / frame) / format.rate;
  if (seconds > MaxStrikeSeconds) {
    Say(why, size, "its sound lasts %.3f seconds, longer than the %d a strike may last", seconds,
        MaxStrikeSeconds);
    return false;
  }
  return true;
}

}  // namespace

// Walked as the library's loader walks it: chunk after chunk to the end of the
// file with no padding byte, every data chunk made into a sample with the
// format of the last fmt chunk before it, and the last sample kept. The RIFF
// size goes unread there, so it does here.
int CheckWave(const Bytes &file, char *why, size_t size) {
  const unsigned char *b = file.data();
  long long n = (long long)file.size();
  if (n < 12 || !ChunkIs(b, "RIFF") || !ChunkIs(b + 8, "WAVE")) {
    Say(why, size, "it is not a RIFF WAVE file");
    return 0;
  }
  long long pos = 12;
  bool haveFormat = false, haveSound = false;
  WaveFormat format = {0, 0, 0};
  while (pos < n) {
    if (n - pos < 8) {
      Say(why, size, "it ends inside the header of a chunk");
      return 0;
    }
    const unsigned char *chunk = b + pos;
    pos += 8;
    long long length = Le32(chunk + 4);
    char id[5];
    ShowId(chunk, id);
    if (length > n - pos) {
      Say(why, size, "its %s chunk holds %lld bytes, but only %lld follow", id, length, n - pos);
      return 0;
    }
    if (ChunkIs(chunk, "fmt ")) {
      if (length < 16) {
        Say(why, size, "its fmt chunk is only %lld bytes", length);
        return 0;
      }
      if (!FormatIsPlayable(b + pos, &format, why, size)) return 0;
      haveFormat = true;
    } else if (ChunkIs(chunk, "data")) {
      // Without a format the library would guess one.
      if (!haveFormat) {
        Say(why, size, "its data chunk comes before any fmt chunk");
        return 0;
      }
      if (!SoundIsPlayable(length, format, why, size)) return 0;
      haveSound = true;
    }
    pos += length;
  }
  if (!haveSound) {
    Say(why, size, "it has no data chunk");
    return 0;
  }
  return 1;
}

SAMPLE *LoadCheckedWave(const Bytes &file) {
  MemoryStream s(file.data(), (long)file.size());
  StreamFile f(s);
  return f.Get() ? load_wav_pf(f.Get()) : NULL;
}

int CheckDatafile(const Bytes &file, Bytes &plain, char *why, size_t size) {
  plain.clear();
  // The pack layer's mark says whether the rest is compressed as one stream.
  int32_t magic = file.size() >= 4 ? Be32(file.data()) : 0;
  if (magic != (int32_t)F_PACK_MAGIC && magic != (int32_t)F_NOPACK_MAGIC) {
    Say(why, size, "it is not an Allegro datafile");
    return 0;
  }
  if (magic == (int32_t)F_NOPACK_MAGIC) {
    plain.assign(file.begin() + 4, file.end());
  } else {
    // A compressed file only tells its length by running out.
    MemoryStream packedBytes(file.data() + 4, (long)file.size() - 4);
    ChunkStream packed(packedBytes, (long)file.size() - 4);
    LzssStream unpacked(packed, LONG_MAX);
    if (!unpacked.Ready()) throw std::bad_alloc();
    const long Block = 1 << 16;
    long got;
    do {
      size_t at = plain.size();
      plain.resize(at + Block);
      got = unpacked.Read(plain.data() + at, Block);
      plain.resize(at + got);
    } while (got == Block);
    if (unpacked.Unsure()) {
      Say(why, size, "its compressed bytes copy from parts never unpacked");
      return 0;
    }
  }

  MemoryStream s(plain.data(), (long)plain.size());
  unsigned char head[4];
  if (s.Read(head, 4) != 4) {
    Say(why, size, "the file ends inside its header");
    return 0;
  }
  if (Be32(head) != DAT_MAGIC) {
    Say(why, size, "it is not an Allegro datafile");
    return 0;
  }
  DatafileWalk walk(s, why, size);
  return walk.Datafile(s, 0) ? 1 : 0;
}

DATAFILE *LoadCheckedDatafile(const Bytes &plain) {
  MemoryStream s(plain.data() + 4, (long)plain.size() - 4);
  return LoadLevel(s);
}

// ---------------------------------------------------------------------------
// Reading and opening

FileFault ReadWholeFile(const char *path, long limit, Bytes &bytes, char *why, size_t size) {
  bytes.clear();
  int flags = O_RDONLY | O_BINARY;
#ifdef O_NONBLOCK
  // Opening a FIFO for reading waits for a writer unless told not to.
  flags |= O_NONBLOCK;
#endif
#ifdef O_CLOEXEC
  flags |= O_CLOEXEC;
#endif
  int fd = path ? open(path, flags) : -1;
  if (fd < 0) {
    Say(why, size, "%s", path ? strerror(errno) : "no file name");
    return FileUnreadable;
  }
  // The same descriptor that will be read, so what is looked at is what is read.
  struct stat st;
  FileFault fault = FileOk;
  if (fstat(fd, &st) != 0) {
    Say(why, size, "%s", strerror(errno));
    fault = FileUnreadable;
  } else if (S_ISDIR(st.st_mode)) {
    Say(why, size, "%s", strerror(EISDIR));
    fault = FileUnreadable;
  } else if (!S_ISREG(st.st_mode)) {
    Say(why, size, "it is not a regular file");
    fault = FileUnreadable;
  } else if (limit >= 0 && (long long)st.st_size > limit) {
    Say(why, size, "it is %lld bytes long, more than the %ld the game takes", (long long)st.st_size,
        limit);
    fault = FileDamaged;
  }
#ifdef O_NONBLOCK
  // A regular file: read it as any other.
  if (fault == FileOk) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
#endif
  try {
    // Read to its real end, which may lie either side of the size seen above.
    const size_t Block = 1 << 16;
    // Room for the end of file to be seen without growing.
    if (fault == FileOk) bytes.reserve((size_t)st.st_size + Block);
    while (fault == FileOk) {
      size_t at = bytes.size();
      bytes.resize(at + Block);
      long got = (long)read(fd, bytes.data() + at, (unsigned)Block);
      bytes.resize(at + (got > 0 ? got : 0));
      if (got == 0) break;
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        Say(why, size, "%s", strerror(errno));
        fault = FileUnreadable;
      } else if (limit >= 0 && (long long)bytes.size() > limit) {
        Say(why, size, "it is longer than the %ld bytes the game takes", limit);
        fault = FileDamaged;
      }
    }
  } catch (const std::bad_alloc &) {
    Say(why, size, "there is not enough memory to read it");
    fault = FileNoMemory;
  }
  close(fd);
  if (fault != FileOk) Bytes().swap(bytes);
  return fault;
}

FileFault OpenDatafile(const char *path, DATAFILE **loaded, char *why, size_t size) {
  Bytes file, plain;
  FileFault fault = ReadWholeFile(path, -1, file, why, size);
  if (fault != FileOk) return fault;
  try {
    if (!CheckDatafile(file, plain, why, size)) return FileDamaged;
  } catch (const std::bad_alloc &) {
    Say(why, size, "there is not enough memory to check it");
    return FileNoMemory;
  }
  Bytes().swap(file);
  DATAFILE *dat = LoadCheckedDatafile(plain);
  if (!dat) {
    Say(why, size, "there is not enough memory to load it");
    return FileNoMemory;
  }
  *loaded = dat;
  return FileOk;
}

FileFault OpenWave(const char *path, SAMPLE **loaded, char *why, size_t size) {
  Bytes file;
  FileFault fault = ReadWholeFile(path, MaxWaveBytes, file, why, size);
  if (fault != FileOk) return fault;
  if (!CheckWave(file, why, size)) return FileDamaged;
  SAMPLE *sample = LoadCheckedWave(file);
  if (!sample) {
    Say(why, size, "there is not enough memory to load it");
    return FileNoMemory;
  }
  *loaded = sample;
  return FileOk;
}
