#ifndef VELDRAK_STREAM_H
#define VELDRAK_STREAM_H

#include <cstdio>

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

#endif
