#!/bin/sh
# SIGTERM or SIGINT, during start-up or during play, ends the game at once and
# quietly: it dies of that very signal within seconds, says nothing more, and
# dumps no core. In play the signal may land anywhere in a frame, the copy to
# the window included, so every round sends it at a random moment of a fresh
# game.
. "$(dirname "$0")/lib.sh"
e2e_begin signals "$1"
E2E_STDERR_APART=1
e2e_start_x
e2e_sound_home "$T/home"
ROUNDS=${E2E_SIGNAL_ROUNDS:-40}
END_LIMIT=10

# ends ROUND SIG WANT: the game just sent SIG died of it, quietly, in time.
ends() {
  before=$(wc -c <"$T/game.err")
  kill -s "$2" "$GAME_PID"
  e2e_wait_exit "$END_LIMIT"
  after=$(tail -c +$((before + 1)) "$T/game.err")
  [ "$GAME_STATUS" = "$3" ] ||
    e2e_fail "SIG$2, $1: the game ended with status $GAME_STATUS, not $3; it said: $after $(cat "$T/game.death")"
  [ -z "$after" ] && [ ! -s "$T/game.out" ] ||
    e2e_fail "SIG$2, $1: the game was not quiet: $after $(cat "$T/game.out")"
  ! grep -q 'core' "$T/game.death" ||
    e2e_fail "SIG$2, $1: $(cat "$T/game.death")"
}

# The status sh gives a process killed by the signal: 128 + its number. Neither
# signal dumps core by itself, so this status also says no core was dumped.
signal_of() {
  case $(($1 % 2)) in
    0) sig=TERM want=143 ;;
    1) sig=INT want=130 ;;
  esac
}

# During start-up, with the window open and the files not yet read: the
# library's own handlers, in place until the game's, would shut the library
# down inside the signal and say so.
e2e_stalled_sound_home "$T/stalled"
e2e_ref mainmenu mainmenu
for round in 1 2; do
  signal_of "$round"
  rm -f "$T/game.out" "$T/game.err" "$T/game.death"
  e2e_start_game "$T/stalled" "$BUILD"
  e2e_find_window
  ! e2e_shows "$T/ref-mainmenu.ppm" || e2e_fail "the stalled sound device did not hold the game in its start-up"
  ends "start-up" "$sig" "$want"
done
e2e_log "2 signals during start-up: each ended the game by that signal, quietly"

round=0
while [ "$round" -lt "$ROUNDS" ]; do
  round=$((round + 1))
  signal_of "$round"
  rm -f "$T/game.out" "$T/game.err" "$T/game.death"
  e2e_start_game "$T/home" "$BUILD"
  e2e_into_play
  e2e_jitter 500
  ends "round $round" "$sig" "$want"
done
e2e_log "$ROUNDS signals during play: each ended the game by that signal, quietly"
