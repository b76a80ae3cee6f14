#!/bin/sh
# Drawing into a bitmap that lives above 4 GiB gives what it gives in ordinary
# memory (see high_memory.cpp), where a pointer cut to 32 bits would crash or
# draw elsewhere. Runs the cross-built test program under wine.
#   sh tests/wine/test_high_memory.sh DIST/veldrak/veldrak.exe   (VELDRAK_WINDOWS_BUILD: the cross build)
set -eu
PROGRAM=${VELDRAK_WINDOWS_BUILD:?the cross build folder}/tests/wine/veldrak_high_memory.exe
[ -f "$PROGRAM" ] || { echo "high_memory: FAIL: no $PROGRAM" >&2; exit 1; }
T=$(mktemp -d "${TMPDIR:-/tmp}/veldrak-highmem.XXXXXX")
trap 'wineserver -k >/dev/null 2>&1 || true; wineserver -w >/dev/null 2>&1 || true; rm -rf "$T"' EXIT
status=0
# No display: the program draws in memory only.
env -u DISPLAY timeout 120 "${VELDRAK_WINE_LOADER:-/usr/lib/wine/wine64}" "$PROGRAM" >"$T/out" 2>"$T/err" || status=$?
cat "$T/out"
if [ "$status" != 0 ]; then
  echo "high_memory: FAIL: status $status" >&2
  grep -v '^ALSA lib' "$T/err" | tail -5 >&2
  exit 1
fi
grep -q '^high_memory: 0 of .* pixels differ' "$T/out" || { echo "high_memory: FAIL: no comparison reported" >&2; exit 1; }
