#ifndef VELDRAK_LZSSSTREAM_H
#define VELDRAK_LZSSSTREAM_H

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include "lzssguard.h"
#include "stream.h"
#include "streamfile.h"

// Unpacks compressed bytes with the library's own decoder, so a damaged
// stream unpacks here exactly as it would in the library's loader.
class LzssStream : public Stream {
 public:
  // size: what the stored bytes unpack to.
  LzssStream(Stream &packed, long size) : size_(size), left_(size), input_(packed, &guard_) {
    unpacker_ = create_lzss_unpack_data();
  }
  ~LzssStream() override {
    if (unpacker_) free_lzss_unpack_data(unpacker_);
  }
  bool Ready() const { return input_.Get() && unpacker_; }
  long Read(unsigned char *dst, long n) override {
    long want = n < left_ ? n : left_;
    // lzss_read always writes at least one byte, so never ask it for none.
    if (want <= 0) return 0;
    long got = lzss_read(input_.Get(), unpacker_, (int)want, dst);
    if (got < 0) got = 0;
    left_ -= got;
    return got;
  }
  long Left() const override { return left_; }
  long Size() const { return size_; }
  // Stored bytes the decoder has not taken yet. The stored stream itself may
  // be further on: its bytes are read ahead in blocks.
  long Unread() const { return input_.Left(); }
  // The stored bytes ran out before the unpacked size was reached.
  bool Starved() const { return left_ > 0 && Unread() == 0; }
  bool Unsure() const { return guard_.Unsure(); }

 private:
  long size_;
  long left_;
  LzssGuard guard_;
  StreamFile input_;
  LZSS_UNPACK_DATA *unpacker_ = NULL;
};

#endif
