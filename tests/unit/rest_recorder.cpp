/*
 * Keeps the latest rest and a running count in globals that last from test to test until Reset.
 */
#include "rest_recorder.h"

#include "shell.h"

extern "C" void __real_rest_callback(unsigned int time, void (*callback)());

namespace rest_recorder {

long calls = 0;
Call last{};
void (*hook)(const Call &) = nullptr;
bool forward = true;

void Reset() {
  calls = 0;
  last = Call{};
  hook = nullptr;
  forward = true;
}

}  // namespace rest_recorder

extern "C" void __wrap_rest_callback(unsigned int time, void (*callback)()) {
  using namespace rest_recorder;
  last = Call{time, callback, ticks.load(), resting.load()};
  calls++;
  // Called after the count goes up, so a hook reading calls finds this rest included.
  if (hook) hook(last);
  if (forward) __real_rest_callback(time, callback);
}
