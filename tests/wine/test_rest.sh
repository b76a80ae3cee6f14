#!/bin/sh
# A 14 ms rest lasts 14 ms on Windows as on Linux: never less, and on average
# within 0.3 ms more (see rest.cpp). Runs the cross-built test program under
# wine, in an X server of its own.
. "$(dirname "$0")/../e2e/lib.sh"
e2e_begin rest "$1"
PROGRAM=${VELDRAK_WINDOWS_BUILD:?the cross build folder}/tests/wine/veldrak_rest.exe
[ -f "$PROGRAM" ] || e2e_fail "no $PROGRAM"
e2e_start_x
status=0
timeout 120 $E2E_LAUNCH "$PROGRAM" >"$T/out" 2>"$T/err" || status=$?
cat "$T/out" >&2
[ "$status" = 0 ] || e2e_fail "status $status: $(tail -3 "$T/err")"
# rest: 200 rests of 14 ms: shortest S us, mean M us, longest L us; DRIVER
set -- $(sed -n 's/^rest: .* shortest \([0-9]*\) us, mean \([0-9]*\) us, longest.*/\1 \2/p' "$T/out")
[ $# = 2 ] || e2e_fail "no timing reported"
[ "$1" -ge 14000 ] || e2e_fail "a rest of 14 ms lasted $1 us"
[ "$2" -le 14300 ] || e2e_fail "rests of 14 ms lasted $2 us on average"
