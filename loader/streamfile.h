#ifndef VELDRAK_STREAMFILE_H
#define VELDRAK_STREAMFILE_H

#include <allegro.h>

#include "stream.h"

class LzssGuard;

// A PACKFILE that reads a Stream, for the library's decoder and loaders. guard,
// when given, sees every byte that goes through.
class StreamFile {
 public:
  StreamFile(Stream &s, LzssGuard *guard = NULL);
  ~StreamFile();
  StreamFile(const StreamFile &) = delete;
  StreamFile &operator=(const StreamFile &) = delete;
  PACKFILE *Get() const { return f_; }

 private:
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
};

#endif
