#ifndef VELDRAK_TESTS_REST_RECORDER_H
#define VELDRAK_TESTS_REST_RECORDER_H

// The unit test program is linked with --wrap=rest_callback, so every rest the
// game's code asks of the library lands here first: what it asked for is
// noted, a test's hook may act in the middle of the frame, and the library's
// own rest_callback then runs as before (unless a test turns that off).
// Nothing here allocates, so tests that count allocations are not disturbed.
namespace rest_recorder {

struct Call {
  unsigned int time;
  void (*callback)();
  int ticks;  // the meter's counters as the rest began
  int resting;
};

extern long calls;
extern Call last;
// Runs on each rest, after it is noted and before the library's rest.
extern void (*hook)(const Call &);
extern bool forward;

// Forgets the calls and takes the hook away; the library rests again.
void Reset();

}  // namespace rest_recorder

#endif
