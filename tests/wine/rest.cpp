// The game's pace is rest_callback(14, ...) after each frame's work. On
// Windows the library's rest waited on a millisecond clock, so it lasted
// anywhere from 13 to 14 ms; this times 200 rests on the performance counter
// and prints the shortest, the mean and the longest, in microseconds. The
// library starts as the game starts it, so it needs a display.
#include <allegro.h>
#include <winalleg.h>

#include <cstdio>
#include <cstdlib>

namespace {
volatile int calls = 0;
void Count() { calls = calls + 1; }
}  // namespace

int main() {
  if (allegro_init() != 0 || install_timer() != 0) {
    printf("rest: cannot install the timer\n");
    return 2;
  }
  LARGE_INTEGER freq;
  QueryPerformanceFrequency(&freq);
  const int n = 200;
  double shortest = 1e9, longest = 0, sum = 0;
  for (int i = 0; i < n; i++) {
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    rest_callback(14, Count);
    QueryPerformanceCounter(&b);
    double us = (double)(b.QuadPart - a.QuadPart) * 1e6 / (double)freq.QuadPart;
    if (us < shortest) shortest = us;
    if (us > longest) longest = us;
    sum += us;
  }
  printf("rest: %d rests of 14 ms: shortest %.0f us, mean %.0f us, longest %.0f us; %s\n", n,
         shortest, sum / n, longest, timer_driver ? timer_driver->name : "no timer driver");
  return calls > 0 ? 0 : 1;
}
END_OF_MAIN()
