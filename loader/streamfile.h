#ifndef VELDRAK_STREAMFILE_H
#define VELDRAK_STREAMFILE_H

#include <allegro.h>

#include "stream.h"

class LzssGuard;

// A PACKFILE that reads a Stream, for the library's decoder and loaders. They
// ask for most bytes one at a time, so this reads the stream ahead in blocks,
// never past its end. guard, when given, sees every byte the library takes,
// and only those.
class StreamFile {
 public:
  StreamFile(Stream &s, LzssGuard *guard = NULL);
  ~StreamFile();
  StreamFile(const StreamFile &) = delete;
  StreamFile &operator=(const StreamFile &) = delete;
  PACKFILE *Get() const { return f_; }
  // Bytes the library has not taken: those read ahead and those still in s.
  long Left() const { return (end_ - pos_) + s_.Left(); }

  static constexpr long BlockBytes = 4096;

 private:
  bool Refill();
  long Take(unsigned char *dst, long n);
  static int Close(void *);
  static int Getc(void *p);
  static int Ungetc(int, void *);
  static long Fread(void *dst, long n, void *p);
  static int Putc(int, void *);
  static long Fwrite(const void *, long, void *);
  static int Fseek(void *p, int offset);
  static int Feof(void *p);
  static int Ferror(void *);

  Stream &s_;
  LzssGuard *guard_;
  PACKFILE *f_ = NULL;
  unsigned char ahead_[BlockBytes];
  long pos_ = 0, end_ = 0;  // what ahead_ holds still to be taken
};

#endif
