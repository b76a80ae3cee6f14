// The game's pace is rest_callback(14, ...) after each frame's work. In the
// browser the rest must really rest, giving the page back to the browser (or
// nothing else would run), and still call its callback all through the rest.
// This times 200 rests with the page's clock, counts the callback's calls in
// each, counts the page's own interval ticks that ran during them, and has the
// page (rest.html) note every sleep each rest asks the browser for, and
// prints one line for the test to judge.
#include <allegro.h>
#include <emscripten.h>

#include <cstdio>

namespace {
int calls = 0;
void Count() {
  calls = calls + 1;
  EM_ASM({ window.restCallback(); });
}
}  // namespace

int main() {
  if (allegro_init() != 0 || install_timer() != 0) {
    printf("rest: cannot install the timer\n");
    return 2;
  }
  const int n = 200;
  double shortest = 1e9, longest = 0, sum = 0;
  int fewest = 1 << 30;
  int ticks0 = EM_ASM_INT({ return window.pageTicks; });
  for (int i = 0; i < n; i++) {
    calls = 0;
    double a = emscripten_get_now();
    EM_ASM({ window.restBegins(); });
    rest_callback(14, Count);
    double us = (emscripten_get_now() - a) * 1000;
    EM_ASM({ window.restEnds(); });
    if (us < shortest) shortest = us;
    if (us > longest) longest = us;
    if (calls < fewest) fewest = calls;
    sum += us;
  }
  int ticks = EM_ASM_INT({ return window.pageTicks; }) - ticks0;
  double a = emscripten_get_now();
  rest(14);
  double plain = (emscripten_get_now() - a) * 1000;
  int sleeps = EM_ASM_INT({ return window.sleeps; });
  int intoTail = EM_ASM_INT({ return window.sleepsIntoTail; });
  printf(
      "rest: %d rests of 14 ms: shortest %.0f us, mean %.0f us, longest %.0f us; "
      "fewest callbacks in one %d; page ticks meanwhile %d; rest(14) %.0f us; "
      "sleeps %d, into the last ms %d\n",
      n, shortest, sum / n, longest, fewest, ticks, plain, sleeps, intoTail);
  return 0;
}
