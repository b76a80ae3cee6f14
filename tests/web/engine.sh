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
# Device emulation (screen sizes, display scaling, touch screens) is Chromium's
# DevTools protocol's alone.
CHROMIUM_ONLY="test_screens test_scaling"

. "$HERE/../stage.sh"
stage_begin "web ($ENGINE)"
for t in "$HERE"/test_*.py; do
  name=$(basename "$t" .py)
  # shellcheck disable=SC2254
  case $name in ${VELDRAK_WEB_ONLY:-*}) ;; *) continue ;; esac
  if [ "$ENGINE" != chromium ] && echo " $CHROMIUM_ONLY " | grep -q " $name "; then
    echo "$STAGE: $name skipped (device emulation: Chromium only)" >&2
    continue
  fi
  stage_test "$name" timeout 600 "$PYTHON" "$t" >&2
done
stage_end
