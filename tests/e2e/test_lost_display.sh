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

# lost WHEN HOW ROUND: a fresh game, brought to WHEN (play, or start-up: its
# window open, its sound device holding it there), loses its display by HOW.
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
}

e2e_stalled_sound_home "$T/stalled"
for how in server-kill windowkill; do
  lost start-up "$how" 1
done
for how in server-term server-kill windowkill xkill windowclose; do
  round=0
  while [ "$round" -lt "$ROUNDS" ]; do
    round=$((round + 1))
    lost play "$how" "$round"
  done
done
