#!/bin/sh
# The X server goes away during play or start-up, or another program takes
# the game's window away: the game ends within seconds with status 1 and says
# why on standard error, never by a signal and never hanging in the library's
# own shutdown. Each way is tried several times, the game freshly in play each
# time, since the faults this guards against come now and then, not always.
. "$(dirname "$0")/lib.sh"
e2e_begin lost_display "$1"
E2E_STDERR_APART=1
command -v xkill >/dev/null 2>&1 || e2e_fail "missing tool xkill"
e2e_sound_home "$T/home"
ROUNDS=${E2E_LOST_ROUNDS:-4}
# Seconds from the blow to the end of the game: far more than it takes; a game
# that hangs instead fails the test here.
END_LIMIT=10

# way HOW: takes the display or the window away as HOW says.
way() {
  case $1 in
    server-term) e2e_stop_x TERM ;;
    server-kill) e2e_stop_x KILL ;;
    # XKillClient: the server drops the game's connection.
    windowkill) xdotool windowkill "$WIN" ;;
    xkill) xkill -id "$WIN" >/dev/null ;;
    # XDestroyWindow from another client: the connection stays, the window goes.
    windowclose) xdotool windowclose "$WIN" ;;
  esac
}

# expected HOW: a part of what the game says on standard error.
expected() {
  case $1 in
    windowclose) echo "The X server refused a request" ;;
    *) echo "$LOST_LINE" ;;
  esac
}

# The lost connection's line, newline and all, is all the game says then.
LOST_LINE="The connection to the X server was lost; the game has ended."
printf '%s\n' "$LOST_LINE" >"$T/lost-line"

# lost WHEN HOW ROUND: a fresh game, brought to WHEN, loses its display by
# HOW. WHEN is play; start-up, its window open and its sound device holding it
# there; or window, while it waits for its window to show, which a window
# manager of the test's holds back.
lost() {
  [ -n "$XVFB_PID" ] || e2e_start_x
  rm -f "$T/game.out" "$T/game.err" "$T/game.death"
  case $1 in
    play)
      e2e_start_game "$T/home" "$BUILD"
      e2e_into_play
      e2e_jitter 500
      ;;
    start-up)
      e2e_start_game "$T/stalled" "$BUILD"
      e2e_find_window
      ;;
    window)
      : >"$T/holdmap.out"
      "$HOLDMAP" >"$T/holdmap.out" 2>"$T/holdmap.err" &
      HOLDMAP_PID=$!
      e2e_wait 30 "holdmap to take the mapping over" grep -qx ready "$T/holdmap.out"
      e2e_start_game "$T/home" "$BUILD"
      e2e_wait "$E2E_LIMIT" "the game to ask for its window to be shown" held
      ;;
  esac
  way "$2"
  e2e_wait_exit "$END_LIMIT"
  said=$(grep -v '^ALSA lib ' "$T/game.err" 2>/dev/null)
  [ "$GAME_STATUS" = 1 ] ||
    e2e_fail "$2 in $1, round $3: the game ended with status $GAME_STATUS, not 1; it said: $said $(cat "$T/game.death")"
  case $said in
    *"$(expected "$2")"*) ;;
    *) e2e_fail "$2 in $1, round $3: standard error does not say \"$(expected "$2")\": $said" ;;
  esac
  if [ "$(expected "$2")" = "$LOST_LINE" ]; then
    sed '/^ALSA lib /d' "$T/game.err" | cmp -s - "$T/lost-line" ||
      e2e_fail "$2 in $1, round $3: standard error is not the lost connection's line and its newline:" \
        "$(sed '/^ALSA lib /d' "$T/game.err" | od -c | tail -3)"
  fi
  e2e_log "$2 in $1, round $3: status 1, \"$said\""
  if [ -n "$HOLDMAP_PID" ]; then
    kill "$HOLDMAP_PID" 2>/dev/null
    wait "$HOLDMAP_PID" 2>/dev/null
    HOLDMAP_PID=
  fi
}

# held: the window manager holds back the game's window, the one the game
# waits for while it opens its window; WIN is that window.
held() {
  e2e__check_running
  WIN=$(grep -m1 '^0x' "$T/holdmap.out")
  [ -n "$WIN" ]
}
HOLDMAP=$(dirname "$REFPIC")/holdmap
[ -x "$HOLDMAP" ] || e2e_fail "no helper at $HOLDMAP (build the holdmap target)"
HOLDMAP_PID=

e2e_stalled_sound_home "$T/stalled"
for when in window start-up; do
  for how in server-kill windowkill; do
    lost "$when" "$how" 1
  done
done
for how in server-term server-kill windowkill xkill windowclose; do
  round=0
  while [ "$round" -lt "$ROUNDS" ]; do
    round=$((round + 1))
    lost play "$how" "$round"
  done
done
