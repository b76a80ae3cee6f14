/*
 * Gives the library a PACKFILE whose callbacks get their object back through the void pointer and
 * draw on one read-ahead buffer. Getc takes single bytes from it, Fread goes through Take, and
 * Fseek reads and discards. Writes and ungetc are refused.
 */
#include "streamfile.h"

#include <cstring>

#include "lzssguard.h"

StreamFile::StreamFile(Stream &s, LzssGuard *guard) : s_(s), guard_(guard) {
  static const PACKFILE_VTABLE table = {Close,  Getc,  Ungetc, Fread, Putc,
                                        Fwrite, Fseek, Feof,   Ferror};
  f_ = pack_fopen_vtable(&table, this);
}

StreamFile::~StreamFile() {
  if (f_) pack_fclose(f_);
}

// A new block read ahead, never past the stream's end: false there.
bool StreamFile::Refill() {
  long left = s_.Left();
  pos_ = end_ = 0;
  if (left > 0) end_ = s_.Read(ahead_, left < BlockBytes ? left : BlockBytes);
  return end_ > 0;
}

// Up to n bytes: first those read ahead, then a rest of a block or more
// straight from the stream, a smaller one through a new block.
long StreamFile::Take(unsigned char *dst, long n) {
  long got = 0;
  while (got < n) {
    if (pos_ == end_) {
      // With 100 bytes ahead, a take of 5000 copies those, then reads the other 4900 straight into
      // dst. The buffer is empty here, so the order holds.
      if (n - got >= BlockBytes) {
        got += s_.Read(dst + got, n - got);
        break;
      }
      if (!Refill()) break;
    }
    long step = end_ - pos_ < n - got ? end_ - pos_ : n - got;
    memcpy(dst + got, ahead_ + pos_, step);
    pos_ += step;
    got += step;
  }
  // Fed here rather than in Refill, so the guard sees bytes when they are taken, not when they are
  // read ahead.
  if (guard_) guard_->Feed(dst, got);
  return got;
}

int StreamFile::Close(void *) { return 0; }

int StreamFile::Getc(void *p) {
  StreamFile &self = *static_cast<StreamFile *>(p);
  if (self.pos_ == self.end_ && !self.Refill()) return EOF;
  unsigned char c = self.ahead_[self.pos_++];
  if (self.guard_) self.guard_->Feed(&c, 1);
  return c;
}

int StreamFile::Ungetc(int, void *) { return EOF; }

long StreamFile::Fread(void *dst, long n, void *p) {
  return static_cast<StreamFile *>(p)->Take(static_cast<unsigned char *>(dst), n);
}

int StreamFile::Putc(int, void *) { return EOF; }

long StreamFile::Fwrite(const void *, long, void *) { return 0; }

// Forward only: 600 goes as 256, 256 and 88, each passing the guard through Fread; a negative
// offset fails.
int StreamFile::Fseek(void *p, int offset) {
  unsigned char skipped[256];
  while (offset > 0) {
    long step = offset < (int)sizeof skipped ? offset : (long)sizeof skipped;
    if (Fread(skipped, step, p) != step) return -1;
    offset -= (int)step;
  }
  return offset == 0 ? 0 : -1;
}

int StreamFile::Feof(void *p) { return static_cast<StreamFile *>(p)->Left() == 0; }

int StreamFile::Ferror(void *) { return 0; }
