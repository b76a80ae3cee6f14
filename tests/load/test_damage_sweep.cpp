// label: sweep
// The damage sweeps of the datafile's and the wave's tests over many more cut
// and changed copies of veldrak.dat and veldrak.wav; the same tests, so the two
// never drift apart.
#define VELDRAK_SWEEP 1
#include "test_datafile.cpp"
#include "test_wave.cpp"
