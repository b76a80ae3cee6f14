#!/bin/sh
# The main menu as the player first meets it: the 800 x 320 window shows the
# menu picture over the background, Start opens the prologue, and Quit ends the
# program with status 0.
. "$(dirname "$0")/lib.sh"
e2e_begin menu "$1"
e2e_start_x
e2e_ref mainmenu mainmenu
e2e_ref prologue prologue

# Start leads to the prologue.
e2e_sound_home "$T/home"
e2e_start_game "$T/home" "$BUILD"
e2e_find_window
e2e_wait_shows mainmenu
e2e_log "the window is 800 x 320 and shows the main menu"
e2e_click 400 128
e2e_wait_shows prologue
e2e_log "Start shows the prologue"
e2e_stop_game

# Quit ends the program, and with status 0.
e2e_start_game "$T/home" "$BUILD"
e2e_find_window
e2e_wait_shows mainmenu
e2e_click 400 176
e2e_wait_exit
[ "$GAME_STATUS" = 0 ] || e2e_fail "Quit ended the game with status $GAME_STATUS, not 0"
e2e_log "Quit ends the game with status 0"
