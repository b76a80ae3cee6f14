#ifndef VELDRAK_STREAM_H
#define VELDRAK_STREAM_H

// The bytes of one level of the file: the whole file, an object's stored bytes,
// or what a compressed object unpacks to. Read in blocks, never a byte at a
// time: a nested level passes each read on to the one around it, so a byte's
// cost would grow with the depth.
class Stream {
 public:
  virtual ~Stream() {}
  // Fewer than n bytes only where the data runs out.
  virtual long Read(unsigned char *dst, long n) = 0;
  // How many bytes are still to come.
  virtual long Left() const = 0;
};

#endif
