#!/bin/sh
# One engine's share of tests/web/run.sh, which sets the environment: each
# test_*.py in ENGINE, its progress on stderr, its closing line alone on stdout.
#
#   tests/web/engine.sh ENGINE
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
ENGINE=$1
export VELDRAK_WEB_ENGINE="$ENGINE"
# Debian's Python, whose Selenium and websocket those are, whatever python3 comes first on PATH.
PYTHON=/usr/bin/python3
# Why a test cannot run in this engine, if it cannot: device emulation
# (screen sizes, display scaling, touch screens) and the accessibility tree
# are Chromium's DevTools protocol's alone, and WebKitGTK's driver has no
# touch input.
left_out() {
  case $ENGINE:$1 in
    chromium:*) ;;
    *:test_screens | *:test_scaling) echo "device emulation: Chromium only" ;;
    *:test_access) echo "the accessibility tree: Chromium only" ;;
    webkit:test_instant) echo "real taps: no touch input in WebKitGTK's driver" ;;
  esac
}

. "$HERE/../stage.sh"
stage_begin "web ($ENGINE)"
for t in "$HERE"/test_*.py; do
  name=$(basename "$t" .py)
  # shellcheck disable=SC2254
  case $name in ${VELDRAK_WEB_ONLY:-*}) ;; *) continue ;; esac
  why=$(left_out "$name")
  if [ -n "$why" ]; then
    echo "$STAGE: $name skipped ($why)" >&2
    continue
  fi
  stage_test "$name" timeout 600 "$PYTHON" "$t" >&2
done
stage_end
