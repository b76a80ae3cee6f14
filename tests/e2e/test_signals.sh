#!/bin/sh
# SIGTERM or SIGINT during play ends the game at once and quietly: it dies of
# that very signal within seconds, says nothing more, and dumps no core. The
# signal may land anywhere in a frame, the copy to the window included, so
# every round sends it at a random moment of a fresh game.
. "$(dirname "$0")/lib.sh"
e2e_begin signals "$1"
E2E_STDERR_APART=1
e2e_start_x
e2e_sound_home "$T/home"
ROUNDS=${E2E_SIGNAL_ROUNDS:-40}
END_LIMIT=10

round=0
while [ "$round" -lt "$ROUNDS" ]; do
  round=$((round + 1))
  # The status sh gives a process killed by the signal: 128 + its number. Neither
  # signal dumps core by itself, so this status also says no core was dumped.
  case $((round % 2)) in
    0) sig=TERM want=143 ;;
    1) sig=INT want=130 ;;
  esac
  rm -f "$T/game.out" "$T/game.err" "$T/game.death"
  e2e_start_game "$T/home" "$BUILD"
  e2e_into_play
  e2e_jitter 500
  before=$(wc -c <"$T/game.err")
  kill -s "$sig" "$GAME_PID"
  e2e_wait_exit "$END_LIMIT"
  after=$(tail -c +$((before + 1)) "$T/game.err")
  [ "$GAME_STATUS" = "$want" ] ||
    e2e_fail "SIG$sig, round $round: the game ended with status $GAME_STATUS, not $want; it said: $after $(cat "$T/game.death")"
  [ -z "$after" ] && [ ! -s "$T/game.out" ] ||
    e2e_fail "SIG$sig, round $round: the game was not quiet: $after $(cat "$T/game.out")"
  ! grep -q 'core' "$T/game.death" ||
    e2e_fail "SIG$sig, round $round: $(cat "$T/game.death")"
done
e2e_log "$ROUNDS signals during play: each ended the game by that signal, quietly"
