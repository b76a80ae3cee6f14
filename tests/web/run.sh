#!/bin/sh
# The web release's tests in three browser engines, side by side: Debian's
# Chromium (Selenium and chromedriver), Firefox ESR (its own WebDriver BiDi)
# and WebKitGTK (WebKitWebDriver and Selenium, on an X server of its own);
# tests/web/webengine.py drives each. Each engine runs each test_*.py here on
# the release folder served on 127.0.0.1, each to its end (engine.sh), and the
# stage closes on one line per engine of how many passed.
#
#   tests/web/run.sh NATIVE_BUILD WEB_DIST [WEB_BUILD]
#     NATIVE_BUILD  the native build the data files came from (its refpic is used)
#     WEB_DIST      build-web/dist/veldrak-web
#     WEB_BUILD     the web build folder, for its test programs (build-web)
#   VELDRAK_WEB_ENGINES  the engines to run (default: chromium firefox webkit)
#   VELDRAK_WEB_ONLY     a shell pattern: only the tests whose name it matches
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 2 ] || { echo "usage: $0 NATIVE_BUILD WEB_DIST [WEB_BUILD]" >&2; exit 2; }
NATIVE=$(cd "$1" && pwd)
DIST=$(cd "$2" && pwd)
WEBBUILD=$(cd "${3:-$DIST/../..}" && pwd)
[ -x "$NATIVE/tests/e2e/refpic" ] || { echo "web: no $NATIVE/tests/e2e/refpic (build the refpic target)" >&2; exit 1; }

"$(dirname "$HERE")/../scripts/need" chromium chromium-driver python3-selenium firefox-esr python3-websocket \
  webkit2gtk-driver xvfb xauth
export VELDRAK_NATIVE_BUILD="$NATIVE" VELDRAK_WEB_DIST="$DIST" VELDRAK_WEB_BUILD="$WEBBUILD"

ENGINES=${VELDRAK_WEB_ENGINES:-chromium firefox webkit}
CLOSING=$(mktemp -d)
trap 'rm -rf "$CLOSING"' EXIT
# The engines at once: each test judges behaviour only, and the stage takes
# the time of its slowest engine.
for e in $ENGINES; do
  case $e in
    webkit) xvfb-run -a -s "-screen 0 1280x1024x24" sh "$HERE/engine.sh" "$e" >"$CLOSING/$e" & ;;
    *) sh "$HERE/engine.sh" "$e" >"$CLOSING/$e" & ;;
  esac
done
wait
failed=0
for e in $ENGINES; do
  # engine.sh's last line is its closing line; the rest came as it ran.
  line=$(tail -n 1 "$CLOSING/$e")
  case $line in
    "web ($e): "*" passed, 0 failed") ;;
    "web ($e): "*" passed, "*" failed") failed=1 ;;
    *) line="web ($e): 0 passed, 1 failed"; echo "web ($e): the engine's run ended without its count" >&2; failed=1 ;;
  esac
  echo "$line"
done
[ "$failed" = 0 ]
