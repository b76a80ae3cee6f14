#!/bin/sh
# The game of test_play.sh played with instant presses: every click and key
# goes down and up at once (xdotool's click and key), between two of the
# game's looks at its input, as a touchpad's tap or a quick finger makes them.
# Each must count as a press held over a frame would: Start, both Continues,
# both bolts, Escape and Quit.
E2E_HOLD=0 exec sh "$(dirname "$0")/test_play.sh" "$@"
