#!/bin/sh
# The frames in a real window: the frame period beside 14 ms + drawing +
# presentation, in both modes, the start-up time of the real game to its
# first main-menu frame, and its press to bolt for each kind of press. Runs in an X server of its own, with sound going to
# ALSA's null device through a home of its own.
#
#   bench/frame_period.sh [BUILD_DIR] [FRAMES]
#
# Given the Windows cross build (build-windows/game), it runs the same frames
# under wine, in a fresh wine prefix of its own; the start-up is not measured
# there.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-${VELDRAK_BUILD:-$ROOT/build}}" && pwd)
FRAMES=${2:-1000}
RUNS=${STARTUP_RUNS:-7}

WINE=
[ -e "$BUILD/bench/veldrak_frames.exe" ] && WINE=${VELDRAK_WINE_LOADER:-/usr/lib/wine/wine64}
if [ -n "$WINE" ]; then
  need="$BUILD/veldrak.dat $BUILD/bench/veldrak_frames.exe"
else
  need="$BUILD/veldrak $BUILD/veldrak.dat $BUILD/bench/veldrak_frames $BUILD/bench/veldrak_first_frame $BUILD/bench/veldrak_press_to_bolt"
fi
for f in $need; do
  [ -e "$f" ] || { echo "missing $f: build first (cmake --build $BUILD)" >&2; exit 2; }
done

WORK=$(mktemp -d)
XVFB_PID=""
cleanup() {
  if [ -n "$WINE" ]; then wineserver -k 2>/dev/null || true; fi
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

mkdir -p "$WORK/home"
echo 'pcm.!default { type null }' > "$WORK/home/.asoundrc"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
tries=0
until [ -s "$WORK/display" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 300 ] || ! kill -0 "$XVFB_PID" 2>/dev/null; then
    echo "Xvfb did not start:" >&2
    cat "$WORK/xvfb.log" >&2
    exit 1
  fi
  sleep 0.1
done
DISPLAY=:$(cat "$WORK/display")
export DISPLAY
HOME=$WORK/home
export HOME

echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), \
$(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo) memory"
echo "X server: Xvfb on $DISPLAY, $(xdpyinfo | awk '/depth of root window/ {print $5, $6}') root window"
echo

# The sound library complains on stderr that there is no card to mix on.
quiet() {
  rc=0
  "$@" 2>"$WORK/stderr" || rc=$?
  grep -v '^ALSA lib' "$WORK/stderr" >&2 || true
  return $rc
}

cd "$BUILD"
if [ -n "$WINE" ]; then
  export WINEPREFIX="$WORK/wine" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  "$WINE" wineboot -i >"$WORK/wineboot.log" 2>&1 || { cat "$WORK/wineboot.log" >&2; exit 1; }
  wineserver -w
  echo "wine: $("$WINE" --version), a fresh prefix"
  quiet "$WINE" "$BUILD/bench/veldrak_frames.exe" "$FRAMES"
  exit 0
fi
VELDRAK_LAUNCHED_NS=$(date +%s%N)
export VELDRAK_LAUNCHED_NS
quiet "$BUILD/bench/veldrak_frames" "$FRAMES"
unset VELDRAK_LAUNCHED_NS

echo
echo "start-up of $BUILD/veldrak to its first main-menu frame, warm disk cache:"
quiet "$BUILD/bench/veldrak_first_frame" capture "$WORK/menu.raw" -- "$BUILD/veldrak"
# One run to warm the cache, then the runs that count.
quiet "$BUILD/bench/veldrak_first_frame" measure "$WORK/menu.raw" -- "$BUILD/veldrak" >/dev/null
i=0
: > "$WORK/startup"
while [ "$i" -lt "$RUNS" ]; do
  quiet "$BUILD/bench/veldrak_first_frame" measure "$WORK/menu.raw" -- "$BUILD/veldrak" >> "$WORK/startup"
  i=$((i + 1))
done
sort -n "$WORK/startup" | awk -v runs="$RUNS" '
  { v[NR] = $1 }
  END {
    median = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "  %d runs: min %.1f ms, median %.1f ms, max %.1f ms; goal < 150 ms: %s\n",
      NR, v[1], median, v[NR], median < 150 ? "ok" : "MISSED"
  }'

echo
echo "press to bolt on screen, $BUILD/veldrak in play, $RUNS presses of each kind:"
quiet "$BUILD/bench/veldrak_press_to_bolt" "$RUNS" -- "$BUILD/veldrak"
