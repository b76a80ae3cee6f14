#!/bin/sh
# Builds the Debian package with scripts/package and runs every test_*.sh here
# on it, each to its end, then prints how many passed.
#
#   sh tests/package/run.sh [BUILD_DIR]
# BUILD_DIR (default build/) is the plain build, for the end-to-end helpers.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)

"$ROOT/scripts/need" lintian appstream desktop-file-utils netpbm xvfb xdotool x11-utils x11-apps cmake

log=$(mktemp "${TMPDIR:-/tmp}/veldrak-package-log.XXXXXX")
trap 'rm -f "$log"' EXIT
trap 'exit 1' INT TERM HUP
echo "package: building with scripts/package"
"$ROOT/scripts/package" >"$log" 2>&1 || {
  tail -n 60 "$log" >&2
  echo "package: scripts/package failed" >&2
  exit 1
}
DEB=$(tail -n 1 "$log")
echo "package: $DEB"
# dh_auto_test ran the unit tests inside the package build.
ran=$(sed -n 's/^100% tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' "$log" | tail -n 1)
[ "${ran:-0}" -gt 0 ] || { echo "package: the package build ran no unit tests" >&2; exit 1; }
echo "package: the package build ran $ran unit tests"

. "$ROOT/tests/stage.sh"
stage_begin package
for t in "$HERE"/test_*.sh; do
  stage_test "$(basename "$t" .sh)" sh "$t" "$DEB" "$BUILD"
done
stage_end
