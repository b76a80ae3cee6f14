#ifndef VELDRAK_LZSSSTREAM_H
#define VELDRAK_LZSSSTREAM_H

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <cstring>

#include "chunkstream.h"
#include "lzssguard.h"
#include "stream.h"
#include "streamfile.h"

// Unpacks compressed bytes with the library's own decoder, so a damaged
// stream unpacks here exactly as it would in the library's loader.
class LzssStream : public Stream {
 public:
  // size: what the stored bytes unpack to.
  LzssStream(ChunkStream &packed, long size)
      : packed_(packed), size_(size), left_(size), input_(packed, &guard_) {
    unpacker_ = create_lzss_unpack_data();
  }
  ~LzssStream() override {
    if (unpacker_) free_lzss_unpack_data(unpacker_);
  }
  bool Ready() const { return input_.Get() && unpacker_; }
  long Read(unsigned char *dst, long n) override {
    long got = 0;
    if (pos_ < end_) {
      got = n < end_ - pos_ ? n : end_ - pos_;
      memcpy(dst, buffer_ + pos_, got);
      pos_ += got;
    }
    return got + Unpack(dst + got, n - got);
  }
  // The library's bitmap loader asks for its pixels a byte at a time.
  int Byte() override {
    if (pos_ == end_) {
      pos_ = 0;
      end_ = Unpack(buffer_, sizeof buffer_);
      if (end_ == 0) return EOF;
    }
    return buffer_[pos_++];
  }
  long Left() const override { return left_ + (end_ - pos_); }
  long Size() const { return size_; }
  // The stored bytes ran out before the unpacked size was reached.
  bool Starved() const { return left_ > 0 && packed_.Left() == 0; }
  bool Unsure() const { return guard_.Unsure(); }

 private:
  long Unpack(unsigned char *dst, long n) {
    long want = n < left_ ? n : left_;
    // lzss_read always writes at least one byte, so never ask it for none.
    if (want <= 0) return 0;
    long got = lzss_read(input_.Get(), unpacker_, (int)want, dst);
    if (got < 0) got = 0;
    left_ -= got;
    return got;
  }

  ChunkStream &packed_;
  long size_;
  long left_;
  LzssGuard guard_;
  StreamFile input_;
  LZSS_UNPACK_DATA *unpacker_ = NULL;
  unsigned char buffer_[4096];
  long pos_ = 0, end_ = 0;  // what buffer_ holds still to be read
};

#endif
