#ifndef VELDRAK_CHUNKSTREAM_H
#define VELDRAK_CHUNKSTREAM_H

#include "stream.h"

// The next size bytes of a parent stream: one object's stored bytes.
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

#endif
