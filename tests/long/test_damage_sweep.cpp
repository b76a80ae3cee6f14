// label: sweep
// The damage sweeps of the unit tests over many more cut and changed copies of
// veldrak.dat and veldrak.wav; the same tests, so the two never drift apart.
#define VELDRAK_SWEEP 1
#include "test_datacheck.cpp"
