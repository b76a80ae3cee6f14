/*
 * Hands out a caller's buffer as a Stream by moving a pointer forward and counting down what is
 * left; nothing is copied up front, so the buffer must outlive the object.
 */
#ifndef VELDRAK_MEMORYSTREAM_H
#define VELDRAK_MEMORYSTREAM_H

#include <cstring>

#include "stream.h"

// Bytes already in memory: the file as read, or what it unpacked to.
class MemoryStream : public Stream {
 public:
  MemoryStream(const unsigned char *p, long n) : p_(p), left_(n) {}
  long Read(unsigned char *dst, long n) override {
    long got = n < left_ ? n : left_;
    // Taking exactly what is left does not set this; asking for more does.
    if (got < n) dry_ = true;
    if (got > 0) memcpy(dst, p_, got);
    p_ += got;
    left_ -= got;
    return got;
  }
  long Left() const override { return left_; }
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

#endif
