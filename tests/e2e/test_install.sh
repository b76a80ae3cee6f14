#!/bin/sh
# Installs the built game into a scratch prefix, checks the layout a Debian
# games package would have, then starts the installed launcher from another
# folder in an X server of its own and checks that the main menu comes up.
#
#   sh test_install.sh BUILD_DIR/veldrak
set -eu
# For e2e_xvfb_options alone.
. "$(dirname "$0")/lib.sh"

[ $# -eq 1 ] || { echo "usage: $0 path/to/built/veldrak" >&2; exit 2; }
build=$(cd "$(dirname "$1")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/veldrak-install.XXXXXX")
prefix=$work/prefix
xpid=
gpid=

cleanup() {
  if [ -n "$gpid" ]; then kill "$gpid" 2>/dev/null || true; wait "$gpid" 2>/dev/null || true; fi
  if [ -n "$xpid" ]; then kill "$xpid" 2>/dev/null || true; wait "$xpid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.log; do
    [ -s "$log" ] && { echo "--- $(basename "$log")" >&2; tail -n 20 "$log" >&2; }
  done
  exit 1
}

# Polls a condition every tenth of a second until it holds or the time is up.
wait_for() {
  seconds=$1
  shift
  tries=$((seconds * 10))
  while [ "$tries" -gt 0 ]; do
    if "$@"; then return 0; fi
    tries=$((tries - 1))
    sleep 0.1
  done
  return 1
}

# --- The layout --------------------------------------------------------------

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "cmake --install failed"

for f in games/veldrak lib/games/veldrak/veldrak share/games/veldrak/veldrak.dat \
  share/games/veldrak/veldrak.wav share/applications/veldrak.desktop \
  share/icons/hicolor/32x32/apps/veldrak.png share/man/man6/veldrak.6; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
[ -x "$prefix/games/veldrak" ] || fail "the launcher is not executable"
[ -x "$prefix/lib/games/veldrak/veldrak" ] || fail "the program is not executable"
cmp -s "$build/veldrak.dat" "$prefix/share/games/veldrak/veldrak.dat" || fail "installed datafile differs from the built one"
cmp -s "$build/veldrak.wav" "$prefix/share/games/veldrak/veldrak.wav" || fail "installed sound differs from the built one"
grep -q "$prefix/share/games/veldrak" "$prefix/games/veldrak" || fail "the launcher does not change into the data folder"

desktop=$prefix/share/applications/veldrak.desktop
for line in '^\[Desktop Entry\]$' '^Type=Application$' '^Name=Veldrak$' '^Exec=veldrak$' '^Icon=veldrak$' \
  '^Categories=.*Game;'; do
  grep -q "$line" "$desktop" || fail "veldrak.desktop lacks $line"
done
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 || fail "veldrak.desktop does not validate"
fi

pngtopnm "$prefix/share/icons/hicolor/32x32/apps/veldrak.png" 2>"$work/icon.log" | pnmfile >"$work/icon.txt" \
  || fail "the icon is not a readable PNG"
grep -q "32 by 32" "$work/icon.txt" || fail "the icon is not 32x32: $(cat "$work/icon.txt")"

man=$prefix/share/man/man6/veldrak.6
head -n 1 "$man" | grep -q '^\.TH VELDRAK 6 ' || fail "the man page has no section 6 title line"
if command -v groff >/dev/null 2>&1; then
  groff -man -Tutf8 -ww -z "$man" >"$work/man.log" 2>&1 || fail "the man page does not format"
  [ ! -s "$work/man.log" ] || fail "the man page has formatting warnings"
fi

# --- The installed game runs ---------------------------------------------------

# A display of our own: try numbers until one is free and answers.
ours() { xdpyinfo -display ":$1" >/dev/null 2>&1 && [ "$(tr -d ' \n' <"/tmp/.X$1-lock" 2>/dev/null)" = "$xpid" ]; }
display=
n=0
while [ "$n" -lt 20 ]; do
  d=$((100 + ($$ + n * 37) % 400))
  n=$((n + 1))
  [ -e "/tmp/.X$d-lock" ] && continue
  # -noreset: a server that resets when its last client (xdpyinfo here)
  # leaves drops the game if it connects meanwhile.
  # shellcheck disable=SC2046
  Xvfb ":$d" -screen 0 1024x768x24 -nolisten tcp -noreset $(e2e_xvfb_options) >"$work/xvfb.log" 2>&1 &
  xpid=$!
  # Ours only if its lock says so: another server may answer that number.
  if wait_for 30 ours "$d"; then
    display=":$d"
    break
  fi
  kill "$xpid" 2>/dev/null || true
  wait "$xpid" 2>/dev/null || true
  xpid=
done
[ -n "$display" ] || fail "could not start Xvfb"

# No sound card here: a test home whose ALSA default device swallows the sound.
mkdir "$work/home"
cat >"$work/home/.asoundrc" <<'ASOUND'
pcm.!default { type null }
ASOUND

(cd /tmp && HOME=$work/home DISPLAY=$display exec "$prefix/games/veldrak") >"$work/game.log" 2>&1 &
gpid=$!

window=
find_window() {
  kill -0 "$gpid" 2>/dev/null || fail "the game exited early"
  window=$(xwininfo -display "$display" -root -tree 2>/dev/null | awk '/ 800x320\+/ { print $1; exit }')
  [ -n "$window" ]
}
wait_for 60 find_window || fail "no 800x320 window appeared"

# Keep the pointer in the bottom right corner, out of the regions compared.
xdotool mousemove --screen 0 795 315 >/dev/null 2>&1 || true

expect=$build/art/expect-mainmenu.ppm
[ -f "$expect" ] || fail "no reference picture $expect"

shoot() {
  if command -v xwd >/dev/null 2>&1; then
    xwd -display "$display" -id "$window" -silent 2>/dev/null | xwdtopnm 2>/dev/null | pnmdepth 255 >"$work/shot.ppm"
  else
    import -display "$display" -window "$window" -depth 8 ppm:- 2>/dev/null | pnmdepth 255 >"$work/shot.ppm"
  fi
}

# Title, both buttons, and a strip of the valley.
regions="200 16 400 64  320 112 160 32  320 160 160 32  0 230 300 60"
matches() {
  shoot || return 1
  set -- $regions
  while [ $# -ge 4 ]; do
    pamcut -left "$1" -top "$2" -width "$3" -height "$4" "$work/shot.ppm" >"$work/got.ppm" 2>/dev/null || return 1
    pamcut -left "$1" -top "$2" -width "$3" -height "$4" "$expect" | pnmdepth 255 >"$work/want.ppm"
    cmp -s "$work/got.ppm" "$work/want.ppm" || return 1
    shift 4
  done
}
wait_for 60 matches || {
  pnmtopng "$work/shot.ppm" >"$build/install-test-shot.png" 2>/dev/null || true
  fail "the window does not show the main menu (last picture: $build/install-test-shot.png)"
}
kill -0 "$gpid" 2>/dev/null || fail "the game died"
echo "installed game shows its main menu"
