#!/bin/sh
# The web release's tests, in Debian's Chromium, headless, driven by Selenium
# (tests/web/webtest.py): each test_*.py here on the release folder served on
# 127.0.0.1, each to its end, then how many passed.
#
#   tests/web/run.sh NATIVE_BUILD WEB_DIST [WEB_BUILD]
#     NATIVE_BUILD  the native build the data files came from (its refpic is used)
#     WEB_DIST      build-web/dist/veldrak-web
#     WEB_BUILD     the web build folder, for its test programs (build-web)
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 2 ] || { echo "usage: $0 NATIVE_BUILD WEB_DIST [WEB_BUILD]" >&2; exit 2; }
NATIVE=$(cd "$1" && pwd)
DIST=$(cd "$2" && pwd)
WEBBUILD=$(cd "${3:-$DIST/../..}" && pwd)
[ -x "$NATIVE/tests/e2e/refpic" ] || { echo "web: no $NATIVE/tests/e2e/refpic (build the refpic target)" >&2; exit 1; }

"$(dirname "$HERE")/../scripts/need" chromium chromium-driver python3-selenium
export VELDRAK_NATIVE_BUILD="$NATIVE" VELDRAK_WEB_DIST="$DIST" VELDRAK_WEB_BUILD="$WEBBUILD"
# Debian's Python, whose Selenium that is, whatever python3 comes first on PATH.
PYTHON=/usr/bin/python3

. "$HERE/../stage.sh"
stage_begin web
for t in "$HERE"/test_*.py; do
  name=$(basename "$t" .py)
  # VELDRAK_WEB_ONLY=PATTERN runs the tests whose name it matches (a shell pattern).
  # shellcheck disable=SC2254
  case $name in ${VELDRAK_WEB_ONLY:-*}) ;; *) continue ;; esac
  stage_test "$name" timeout 600 "$PYTHON" "$t"
done
stage_end
