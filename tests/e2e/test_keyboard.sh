#!/bin/sh
# A whole game with the keyboard alone, the X pointer left outside the window:
# Tab puts the game's pointer, drawn in the picture, on Start, Enter presses it,
# Tab and Enter leave the prologue, the arrows steer the bolt and Space calls
# it, Escape ends the game, Tab and Enter leave the score screen, Shift+Tab
# and Enter quit. Every key is an instant press.
. "$(dirname "$0")/lib.sh"
e2e_begin keyboard "$1"
e2e_start_x
e2e_ref mainmenu mainmenu
e2e_ref prologue prologue
e2e_ref field play 0 100
E2E_HOLD=0

e2e_sound_home "$T/home"
e2e_start_game "$T/home" "$BUILD"
e2e_find_window
e2e_wait_shows mainmenu

# pointer_drawn REF X Y: a fresh dump is REF but for the pointer picture,
# drawn with its corner at X,Y.
pointer_drawn() {
  e2e__check_running
  e2e_dump "$T/last.ppm" || return 1
  POINTER_X=-1000
  set -- $(e2e_diff "$T/last.ppm" "$T/ref-$1.ppm" 0 0 800 320) "$2" "$3"
  POINTER_X=$6
  POINTER_Y=$7
  [ "$1" -gt 0 ] && [ "$2" -ge "$6" ] && [ "$3" -ge "$7" ] &&
    [ "$4" -lt $(($6 + POINTER_W)) ] && [ "$5" -lt $(($7 + POINTER_H)) ]
}
pointer_put() {
  e2e_wait "$E2E_LIMIT" "the pointer drawn at $2,$3 on $1 (last dump $T/last.ppm)" pointer_drawn "$@"
}

e2e_key Tab
pointer_put mainmenu 400 128
e2e_log "Tab puts the pointer on Start"
e2e_key Return
e2e_wait_shows prologue
e2e_key Tab
pointer_put prologue 400 208
e2e_key Return
e2e_wait "$E2E_LIMIT" "the play field with health 100 and score 0 (last dump $T/last.ppm)" e2e_field_shown
e2e_log "Enter on Start and on Continue starts play"

e2e_key space
e2e_wait "$E2E_LIMIT" "the bolt's strike sound, called by Space, to be heard and end" \
  e2e__bursts_settled 1
e2e_log "Space calls a bolt"

e2e_key Escape
# Nobody is in reach of a bolt so early, so the tally is 0.
e2e_ref score scorescreen 0
e2e_wait "$E2E_LIMIT" "the score screen with the pointer drawn where it was" pointer_drawn score "$POINTER_X" "$POINTER_Y"
e2e_log "Escape ends the game"

# An arrow held: the pointer goes left, ever faster, and stops at the edge.
e2e_key Tab
pointer_put score 400 208
xdotool keydown Left
e2e_wait "$E2E_LIMIT" "the pointer to reach the window's left edge under the held arrow" \
  pointer_drawn score 0 208
xdotool keyup Left
e2e_log "the left arrow held takes the pointer to the edge"

e2e_key Tab
pointer_put score 400 208
e2e_key Return
e2e_wait_shows mainmenu
e2e_key shift+Tab
pointer_put mainmenu 400 176
e2e_key Return
e2e_wait_exit
[ "$GAME_STATUS" = 0 ] || e2e_fail "Quit by Enter ended the game with status $GAME_STATUS, not 0"
e2e_log "Shift+Tab and Enter on Quit end the game with status 0"
