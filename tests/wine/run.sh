#!/bin/sh
# The Windows build's tests, under wine: the executable's checks and its
# runtime's notices, the end-to-end tests (the native scripts of tests/e2e,
# played on the Windows build, and the folder and message box tests of this
# folder), the 64-bit memory test and the timer resolution test. One fresh wine prefix for the run, in a folder of
# its own; the user's wine set-up is never touched.
#
#   tests/wine/run.sh DIST_FOLDER NATIVE_BUILD [WINDOWS_BUILD]
#     DIST_FOLDER    build-windows/dist/veldrak
#     NATIVE_BUILD   the native build the data files came from (its refpic is used)
#     WINDOWS_BUILD  the cross build folder, for its test programs (build-windows/game)
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 2 ] || { echo "usage: $0 DIST_FOLDER NATIVE_BUILD [WINDOWS_BUILD]" >&2; exit 2; }
DIST=$(cd "$1" && pwd)
NATIVE=$(cd "$2" && pwd)
WINBUILD=$(cd "${3:-$DIST/../../game}" && pwd)
export VELDRAK_NATIVE_BUILD="$NATIVE" VELDRAK_WINDOWS_BUILD="$WINBUILD"

R=$(mktemp -d "${TMPDIR:-/tmp}/veldrak-wine.XXXXXX")
export WINEPREFIX="$R/prefix" WINEARCH=win64 WINEDEBUG=-all
# No prompts to install Mono or Gecko into the new prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="
# wine names Unix files in the locale's character set; Windows' names are Unicode.
export LC_ALL=C.UTF-8
export VELDRAK_WINE="$HERE/wine.sh" VELDRAK_REFPIC="$NATIVE/tests/e2e/refpic"
LOADER=${VELDRAK_WINE_LOADER:-/usr/lib/wine/wine64}
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$R"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

start=$(date +%s)
env -u DISPLAY "$LOADER" wineboot -i >"$R/wineboot.log" 2>&1 || { cat "$R/wineboot.log" >&2; exit 1; }
wineserver -w
echo "wine: a fresh prefix in $(($(date +%s) - start)) s ($("$LOADER" --version))"

. "$HERE/../stage.sh"
stage_begin wine
for t in "$HERE/test_exe.sh" "$HERE/test_notices.sh" "$HERE/test_folders.sh" "$HERE/../e2e/test_menu.sh" "$HERE/../e2e/test_play.sh" "$HERE/../e2e/test_close.sh" \
  "$HERE/../e2e/test_pointer.sh" "$HERE/test_messages.sh" "$HERE/test_high_memory.sh" "$HERE/test_timer.sh" \
  "$HERE/test_rest.sh" "$HERE/test_window_icon.sh" "$HERE/../e2e/test_instant.sh" "$HERE/../e2e/test_keyboard.sh"; do
  name=$(basename "$(dirname "$t")")/$(basename "$t" .sh)
  # VELDRAK_WINE_ONLY=PATTERN runs the tests whose name it matches (a shell pattern).
  # shellcheck disable=SC2254
  case $name in ${VELDRAK_WINE_ONLY:-*}) ;; *) continue ;; esac
  stage_test "$name" sh "$t" "$DIST/veldrak.exe"
done
stage_end
