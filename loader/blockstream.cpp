/*
 * Joins the blocks into one run of bytes: Read copies across their borders, and Next steps over
 * empty ones, so each copy moves at least one byte.
 */
#include "blockstream.h"

#include <cstring>

BlockStream::BlockStream(Blocks &blocks, bool spend) : blocks_(blocks), spend_(spend) {
  for (const Bytes &b : blocks) left_ += (long)b.size();
  while (block_ < blocks_.size() && blocks_[block_].empty()) block_++;
}

void BlockStream::Next() {
  // Swapping with a temporary frees the storage now; clear() would keep its capacity.
  if (spend_) Bytes().swap(blocks_[block_]);
  block_++;
  at_ = 0;
  while (block_ < blocks_.size() && blocks_[block_].empty()) block_++;
}

long BlockStream::Read(unsigned char *dst, long n) {
  long got = 0;
  while (got < n && left_ > 0) {
    const Bytes &b = blocks_[block_];
    size_t take = b.size() - at_;
    if ((long)take > n - got) take = (size_t)(n - got);
    memcpy(dst + got, b.data() + at_, take);
    got += (long)take;
    left_ -= (long)take;
    at_ += take;
    // Comes last, since a spending stream empties b here.
    if (at_ == b.size()) Next();
  }
  if (got < n) dry_ = true;
  return got;
}
