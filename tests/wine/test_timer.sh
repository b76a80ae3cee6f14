#!/bin/sh
# The library asks Windows for a 1 ms timer period while its timer runs, so a
# 14 ms rest is not stretched to the default 15.6 ms tick: timeBeginPeriod(1)
# once the game is up, and the matching timeEndPeriod(1) when it quits, seen
# through wine's relay trace of those two calls.
. "$(dirname "$0")/../e2e/lib.sh"
e2e_begin timer "$1"
e2e_start_x
"$E2E_LAUNCH" reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ \
  /d 'winmm.timeBeginPeriod;winmm.timeEndPeriod' /f >/dev/null 2>&1 || e2e_fail "cannot set wine's relay filter"
WINEDEBUG=-all,+relay
export WINEDEBUG
e2e_ref mainmenu mainmenu
e2e_sound_home "$T/home"
e2e_start_game "$T/home" "$BUILD"
e2e_find_window
e2e_wait_shows mainmenu

calls() { grep -c "$1" "$T/game.out" || true; }
[ "$(calls 'Call winmm.timeBeginPeriod(00000001)')" = 1 ] ||
  e2e_fail "running, the game asked for a 1 ms period $(calls 'Call winmm.timeBeginPeriod(00000001)') times, not once"
grep -q 'Ret  winmm.timeBeginPeriod() retval=00000000' "$T/game.out" || e2e_fail "timeBeginPeriod(1) did not succeed"
[ "$(calls 'Call winmm.timeEndPeriod')" = 0 ] || e2e_fail "the period was given back while the game runs"
e2e_log "up: timeBeginPeriod(1), once"

e2e_click 400 176
e2e_wait_exit
[ "$GAME_STATUS" = 0 ] || e2e_fail "Quit ended the game with status $GAME_STATUS, not 0"
[ "$(calls 'Call winmm.timeEndPeriod(00000001)')" = 1 ] ||
  e2e_fail "quitting, the game gave the 1 ms period back $(calls 'Call winmm.timeEndPeriod(00000001)') times, not once"
e2e_log "quit: timeEndPeriod(1), once, status 0"
