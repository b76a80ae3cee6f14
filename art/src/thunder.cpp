// The strike: a thunder crack close by. A sharp broadband snap, a burst of
// crackle as the channel discharges, then a rolling rumble that dies away.
// The game plays it at 70% speed, so the rumble is pitched a little high here.
#include <algorithm>

#include "canvas.h"
#include "files.h"

namespace {

// One-pole filters, enough to shape noise.
struct LowPass {
  Real a, y = 0;
  LowPass(int hz, int rate) : a(1 - Exp(-2 * Pi * hz / rate)) {}
  Real operator()(Real x) { return y += a * (x - y); }
};

struct HighPass {
  LowPass low;
  HighPass(int hz, int rate) : low(hz, rate) {}
  Real operator()(Real x) { return x - low(x); }
};

Real Bump(Real t, Real at, Real width) {
  Real d = (t - at) / width;
  return Exp(-d * d);
}

}  // namespace

std::vector<short> Thunder(int rate) {
  const Real seconds = 1.8;
  const int n = (int)(seconds * rate);
  Rng rng(1789);
  auto noise = [&] { return rng.Unit() * 2 - 1; };
  std::vector<Real> mix(n);

  // Snap: white noise gone in a few milliseconds.
  for (int i = 0; i < n; i++) {
    Real t = Real(i) / rate;
    if (t > 0.03) break;
    mix[i] += noise() * Exp(-t / 0.004);
  }

  // Body of the crack: mid-band noise decaying over a tenth of a second.
  {
    HighPass hp(350, rate);
    LowPass lp(2200, rate), lp2(2200, rate);
    for (int i = 0; i < n; i++) {
      Real t = Real(i) / rate;
      mix[i] += 1.3 * lp2(lp(hp(noise()))) * Exp(-t / 0.09) * std::min(Real(1), t / 0.002);
    }
  }

  // Crackle: sparse clicks, thick at first and thinning out.
  {
    HighPass hp(900, rate);
    Real t = 0.004;
    while (t < 0.7) {
      Real density = 500 * Exp(-t / 0.13) + 12;
      t += -Log(1 - rng.Unit()) / density;
      int at = (int)(t * rate), len = rng.Range(rate / 2000, rate / 300);
      Real amp = (0.25 + 0.75 * rng.Unit()) * Exp(-t / 0.22) * 0.9;
      Real sign = rng.Chance(0.5) ? 1 : -1;
      for (int k = 0; k < len && at + k < n; k++)
        mix[at + k] += sign * amp * Exp(-k / (len * Real(0.3))) * (0.6 + 0.4 * noise());
    }
    for (int i = 0; i < n; i++) mix[i] = mix[i] * 0.7 + 0.3 * hp(mix[i]);
  }

  // Rumble: low noise, rolling in a few swells as echoes come back off the hills.
  {
    LowPass lp(260, rate), lp2(200, rate), wobble(3, rate);
    HighPass dc(35, rate);
    Real level = 0;
    for (int i = 0; i < n; i++) {
      Real t = Real(i) / rate;
      Real env = std::min(Real(1), t / 0.04) * Exp(-t / 0.5);
      Real rolls =
          0.55 + 0.6 * Bump(t, 0.18, 0.08) + 0.5 * Bump(t, 0.48, 0.12) + 0.35 * Bump(t, 0.9, 0.18);
      level = wobble(noise() * 4);
      mix[i] += 4.2 * dc(lp2(lp(noise()))) * env * rolls * (1 + 0.4 * level);
    }
  }

  // Fade the tail, tame the peaks softly, and leave headroom for the mixer.
  int fade = rate / 5;
  for (int i = n - fade; i < n; i++) mix[i] *= Real(n - i) / fade;
  Real peak = 0;
  for (Real &v : mix) {
    v = Tanh(v * 1.3);
    peak = std::max(peak, Abs(v));
  }
  std::vector<short> out(n);
  for (int i = 0; i < n; i++) out[i] = (short)Round(mix[i] / peak * 0.8 * 32767);
  return out;
}
