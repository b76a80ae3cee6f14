#include "real.h"

namespace {

constexpr uint64_t Low32 = 0xffffffffu;

uint64_t Magnitude(int64_t v) { return v < 0 ? 0 - (uint64_t)v : (uint64_t)v; }

int64_t Signed(uint64_t m, bool negative) { return negative ? -(int64_t)m : (int64_t)m; }

// Taylor series sum(x^k / k!) for k = first, first + step, ... with the sign
// alternating when alternate: the few series below, all on small arguments.
Real Series(Real x, Real term, int first, int step, bool alternate, int terms) {
  Real sum = term, x2 = step == 2 ? x * x : x;
  int k = first;
  for (int i = 1; i < terms; i++) {
    for (int s = 0; s < step; s++) term = term / (k + 1 + s);
    k += step;
    term = term * x2;
    if (alternate) term = -term;
    sum += term;
  }
  return sum;
}

constexpr Real Ln2 = Real::FromRaw(2977044472);         // ln 2 * 2^32
constexpr Real HalfPi = Real::FromRaw(6746518852);      // pi / 2 * 2^32
constexpr Real SixthPi = Real::FromRaw(2248839617);     // pi / 6 * 2^32
constexpr Real Root3 = Real::FromRaw(7439101574);       // sqrt 3 * 2^32
constexpr Real TanTwelfth = Real::FromRaw(1150833018);  // tan(pi / 12) * 2^32

// atan on [0, 1].
Real AtanUnit(Real t) {
  Real base = 0;
  if (t > TanTwelfth) {
    base = SixthPi;
    t = (t * Root3 - 1) / (t + Root3);
  }
  // t - t^3/3 + t^5/5 - ...
  Real sum = 0, power = t, t2 = t * t;
  for (int k = 1; k < 24; k += 2) {
    Real term = power / k;
    sum += (k / 2) % 2 ? -term : term;
    power = power * t2;
  }
  return base + sum;
}

}  // namespace

// Rounded to nearest on the magnitude, so a product's sign never moves it.
Real operator*(Real a, Real b) {
  uint64_t x = Magnitude(a.raw_), y = Magnitude(b.raw_);
  uint64_t xh = x >> 32, xl = x & Low32, yh = y >> 32, yl = y & Low32;
  uint64_t low = xl * yl;
  uint64_t m = ((xh * yh) << 32) + xh * yl + xl * yh + (low >> 32) + ((low >> 31) & 1);
  return Real::FromRaw(Signed(m, (a.raw_ < 0) != (b.raw_ < 0)));
}

// Towards zero on the magnitude; nothing here divides by zero, which gives 0.
Real operator/(Real a, Real b) {
  uint64_t x = Magnitude(a.raw_), y = Magnitude(b.raw_);
  if (y == 0) return Real();
  uint64_t q = x / y, rem = x % y;
  for (int i = 0; i < 32; i++) {
    rem <<= 1;
    q <<= 1;
    if (rem >= y) {
      rem -= y;
      q |= 1;
    }
  }
  return Real::FromRaw(Signed(q, (a.raw_ < 0) != (b.raw_ < 0)));
}

int Floor(Real x) {
  int64_t q = x.Raw() / Real::One;
  if (x.Raw() % Real::One != 0 && x.Raw() < 0) q--;
  return (int)q;
}

int Ceil(Real x) { return -Floor(-x); }

int Round(Real x) {
  int64_t m = (int64_t)((Magnitude(x.Raw()) + Real::One / 2) / Real::One);
  return (int)(x.Raw() < 0 ? -m : m);
}

Real Abs(Real x) { return x < 0 ? -x : x; }

// Digit by digit on the 96-bit raw * 2^32, so the root has 32 fractional bits.
Real Sqrt(Real x) {
  if (x <= 0) return Real();
  uint64_t raw = (uint64_t)x.Raw(), root = 0, rem = 0;
  for (int i = 47; i >= 0; i--) {
    int at = 2 * i - 32;
    uint64_t pair = at >= 0 ? (raw >> at) & 3 : 0;
    rem = (rem << 2) | pair;
    uint64_t trial = (root << 2) | 1;
    root <<= 1;
    if (rem >= trial) {
      rem -= trial;
      root |= 1;
    }
  }
  return Real::FromRaw((int64_t)root);
}

Real Hypot(Real x, Real y) { return Sqrt(x * x + y * y); }

Real Sin(Real x) {
  // x = k pi/2 + r, |r| <= pi/4; then the quadrant picks sin or cos of r.
  int k = Round(x / HalfPi);
  Real r = x - HalfPi * k;
  int q = ((k % 4) + 4) % 4;
  Real s = q % 2 ? Series(r, 1, 0, 2, true, 8) : Series(r, r, 1, 2, true, 8);
  return q >= 2 ? -s : s;
}

Real Cos(Real x) { return Sin(x + HalfPi); }

Real Atan2(Real y, Real x) {
  if (x == 0 && y == 0) return Real();
  Real ax = Abs(x), ay = Abs(y);
  Real a = ay <= ax ? AtanUnit(ay / ax) : HalfPi - AtanUnit(ax / ay);
  if (x < 0) a = Pi - a;
  return y < 0 ? -a : a;
}

Real Exp(Real x) {
  if (x < -23) return Real();  // below the last fractional bit
  // x = k ln 2 + r, |r| <= ln 2 / 2.
  int k = Round(x / Ln2);
  Real r = x - Ln2 * k;
  int64_t e = Series(r, 1, 0, 1, false, 14).Raw();
  if (k >= 0) return Real::FromRaw(e * ((int64_t)1 << k));
  int s = -k;
  return Real::FromRaw(s >= 63 ? 0 : (e + ((int64_t)1 << (s - 1))) / ((int64_t)1 << s));
}

Real Log(Real x) {
  if (x <= 0) return Real();
  // x = m 2^k with m in [1, 2); ln m = 2 atanh((m - 1) / (m + 1)).
  uint64_t raw = (uint64_t)x.Raw();
  int k = 0;
  while (raw >= (uint64_t)2 << Real::FractionBits) raw >>= 1, k++;
  while (raw < (uint64_t)1 << Real::FractionBits) raw <<= 1, k--;
  Real m = Real::FromRaw((int64_t)raw), s = (m - 1) / (m + 1), s2 = s * s;
  Real sum = 0, power = s;
  for (int n = 1; n < 26; n += 2) {
    sum += power / n;
    power = power * s2;
  }
  return Ln2 * k + sum * 2;
}

Real Pow(Real x, Real y) { return x <= 0 ? Real() : Exp(y * Log(x)); }

Real Tanh(Real x) {
  Real ax = Abs(x);
  Real t = ax > 11 ? Real(1) : 1 - Real(2) / (Exp(ax * 2) + 1);
  return x < 0 ? -t : t;
}
