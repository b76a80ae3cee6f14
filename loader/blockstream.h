#ifndef VELDRAK_BLOCKSTREAM_H
#define VELDRAK_BLOCKSTREAM_H

#include "stream.h"
#include "wholefile.h"

// Bytes already in memory, in blocks: the file as read, or what it unpacked
// to. A stream that spends its blocks gives each back once it has read past
// it, so that what a load puts together does not sit beside all it came from.
class BlockStream : public Stream {
 public:
  BlockStream(Blocks &blocks, bool spend);
  long Read(unsigned char *dst, long n) override;
  long Left() const override { return left_; }
  // A read asked for more than there was.
  bool Dry() const { return dry_; }

 private:
  void Next();

  Blocks &blocks_;
  bool spend_;
  size_t block_ = 0;  // the block being read
  size_t at_ = 0;     // within it
  long left_ = 0;
  bool dry_ = false;
};

#endif
