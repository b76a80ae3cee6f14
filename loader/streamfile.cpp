#include "streamfile.h"

#include "lzssguard.h"

StreamFile::StreamFile(Stream &s, LzssGuard *guard) : s_(s), guard_(guard) {
  static const PACKFILE_VTABLE table = {Close, Getc, Ungetc, Fread, Putc, Fwrite, Fseek, Feof, Ferror};
  f_ = pack_fopen_vtable(&table, this);
}

StreamFile::~StreamFile() {
  if (f_) pack_fclose(f_);
}

int StreamFile::Close(void *) { return 0; }

int StreamFile::Getc(void *p) {
  StreamFile &self = *static_cast<StreamFile *>(p);
  int c = self.s_.Byte();
  if (c != EOF && self.guard_) {
    unsigned char b = (unsigned char)c;
    self.guard_->Feed(&b, 1);
  }
  return c;
}

int StreamFile::Ungetc(int, void *) { return EOF; }

long StreamFile::Fread(void *dst, long n, void *p) {
  StreamFile &self = *static_cast<StreamFile *>(p);
  long got = self.s_.Read(static_cast<unsigned char *>(dst), n);
  if (self.guard_) self.guard_->Feed(static_cast<unsigned char *>(dst), got);
  return got;
}

int StreamFile::Putc(int, void *) { return EOF; }

long StreamFile::Fwrite(const void *, long, void *) { return 0; }

int StreamFile::Fseek(void *p, int offset) {
  unsigned char skipped[256];
  while (offset > 0) {
    long step = offset < (int)sizeof skipped ? offset : (long)sizeof skipped;
    if (Fread(skipped, step, p) != step) return -1;
    offset -= (int)step;
  }
  return offset == 0 ? 0 : -1;
}

int StreamFile::Feof(void *p) { return static_cast<StreamFile *>(p)->s_.Left() == 0; }

int StreamFile::Ferror(void *) { return 0; }
