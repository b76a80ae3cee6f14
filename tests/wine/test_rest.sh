#!/bin/sh
# A 14 ms rest on Windows is never shorter than 14 ms, timed on the
# performance counter (see rest.cpp). How much longer it lasts is the
# machine's business: the mean is printed as a figure, never judged (a busy
# machine made it 14.5 ms). Runs the cross-built test program under wine, in
# an X server of its own.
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
shortest=$(sed -n 's/^rest: .* shortest \([0-9]*\) us, mean [0-9]* us, longest.*/\1/p' "$T/out")
[ -n "$shortest" ] || e2e_fail "no timing reported"
[ "$shortest" -ge 14000 ] || e2e_fail "a rest of 14 ms lasted $shortest us"
