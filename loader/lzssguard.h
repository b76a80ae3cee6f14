#ifndef VELDRAK_LZSSGUARD_H
#define VELDRAK_LZSSGUARD_H

// The library's decoder starts with a window whose last F bytes hold whatever
// the heap held, so a damaged stream that copies from them unpacks differently
// from one run to the next: here and in load_datafile alike. A sound stream
// never does, since the packer only matches bytes already unpacked or the
// zeroed part of the window. This follows the stream's own parse to catch it.
class LzssGuard {
 public:
  LzssGuard() {
    for (int i = 0; i < N; i++) written_[i] = i < N - F;
  }
  void Feed(const unsigned char *p, long n) {
    for (long k = 0; k < n && !unsure_; k++) Byte(p[k]);
  }
  bool Unsure() const { return unsure_; }

 private:
  static const int N = 4096, F = 18, Threshold = 2;

  void Byte(unsigned c) {
    if (state_ == Boundary) {
      // Every item shifts the flags; when they run out, this byte is the next eight.
      if (((flags_ >>= 1) & 256) == 0) {
        flags_ = c | 0xFF00;
        state_ = ItemStart;
        return;
      }
      state_ = ItemStart;
    }
    if (state_ == ItemStart) {
      if (flags_ & 1) {
        Put();
        state_ = Boundary;
      } else {
        first_ = c;
        state_ = CopySecond;
      }
      return;
    }
    int from = first_ | (c & 0xF0) << 4;
    int count = (int)(c & 0x0F) + Threshold + 1;
    for (int k = 0; k < count; k++) {
      if (!written_[(from + k) & (N - 1)]) unsure_ = true;
      Put();
    }
    state_ = Boundary;
  }
  void Put() {
    written_[r_] = true;
    r_ = (r_ + 1) & (N - 1);
  }

  bool written_[N];
  int r_ = N - F;
  unsigned flags_ = 0;
  unsigned first_ = 0;
  enum { Boundary, ItemStart, CopySecond } state_ = Boundary;
  bool unsure_ = false;
};

#endif
