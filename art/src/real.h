#ifndef VELDRAK_ART_REAL_H
#define VELDRAK_ART_REAL_H

#include <cstdint>

// The generator's numbers: fixed point with 32 fractional bits in a 64-bit
// integer. Every operation is integer arithmetic, so the pictures and the
// sound come out the same from any compiler, at any optimisation, with or
// without fused multiply-add, on any architecture and maths library. A double
// enters only as a literal; its conversion multiplies by a power of two and
// rounds once, which is exact in any IEEE double, so it is the same whether
// the compiler or the program makes it.
class Real {
 public:
  static constexpr int FractionBits = 32;
  static constexpr int64_t One = (int64_t)1 << FractionBits;

  constexpr Real() : raw_(0) {}
  constexpr Real(int i) : raw_((int64_t)i * One) {}
  // For literals: d * 2^32 is exact, and rounds to the nearest raw value.
  constexpr Real(double literal)
      : raw_((int64_t)(literal * 4294967296.0 + (literal < 0 ? -0.5 : 0.5))) {}

  static constexpr Real FromRaw(int64_t raw) {
    Real r;
    r.raw_ = raw;
    return r;
  }
  constexpr int64_t Raw() const { return raw_; }
  // Towards zero, as a cast of a double does.
  explicit constexpr operator int() const { return (int)(raw_ / One); }

  friend constexpr Real operator+(Real a, Real b) { return FromRaw(a.raw_ + b.raw_); }
  friend constexpr Real operator-(Real a, Real b) { return FromRaw(a.raw_ - b.raw_); }
  friend constexpr Real operator-(Real a) { return FromRaw(-a.raw_); }
  friend Real operator*(Real a, Real b);
  friend Real operator/(Real a, Real b);
  Real &operator+=(Real b) { return *this = *this + b; }
  Real &operator-=(Real b) { return *this = *this - b; }
  Real &operator*=(Real b) { return *this = *this * b; }
  Real &operator/=(Real b) { return *this = *this / b; }

  friend constexpr bool operator<(Real a, Real b) { return a.raw_ < b.raw_; }
  friend constexpr bool operator>(Real a, Real b) { return a.raw_ > b.raw_; }
  friend constexpr bool operator<=(Real a, Real b) { return a.raw_ <= b.raw_; }
  friend constexpr bool operator>=(Real a, Real b) { return a.raw_ >= b.raw_; }
  friend constexpr bool operator==(Real a, Real b) { return a.raw_ == b.raw_; }
  friend constexpr bool operator!=(Real a, Real b) { return a.raw_ != b.raw_; }

 private:
  int64_t raw_;
};

constexpr Real Pi = Real::FromRaw(13493037705);  // pi * 2^32, rounded

int Floor(Real x);
int Ceil(Real x);
int Round(Real x);  // halves away from zero, as lround
Real Abs(Real x);
Real Sqrt(Real x);  // 0 for x <= 0
Real Hypot(Real x, Real y);
Real Sin(Real x);
Real Cos(Real x);
Real Atan2(Real y, Real x);
Real Exp(Real x);
Real Log(Real x);          // x > 0
Real Pow(Real x, Real y);  // x >= 0
Real Tanh(Real x);

#endif
