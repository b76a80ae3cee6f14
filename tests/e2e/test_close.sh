#!/bin/sh
# The window's close button does what Quit does, on every screen and in the
# middle of a game: the program shuts down as usual and ends with status 0.
# There is no window manager here, so the test sends the window the close
# request a window manager sends for the title bar's button or Alt+F4.
. "$(dirname "$0")/lib.sh"
e2e_begin close "$1"
CLOSEWINDOW=$(dirname "$REFPIC")/closewindow
[ -x "$CLOSEWINDOW" ] || e2e_fail "no helper at $CLOSEWINDOW (build the closewindow target)"
e2e_start_x
e2e_sound_home "$T/home"
e2e_ref mainmenu mainmenu
e2e_ref prologue prologue
e2e_ref field play 0 100
e2e_ref score scorescreen 0

# e2e_close_case SCREEN: brings a fresh game to SCREEN, then closes its window.
e2e_close_case() {
  e2e_start_game "$T/home" "$BUILD"
  case $1 in
    mainmenu)
      e2e_find_window
      e2e_wait_shows mainmenu ;;
    prologue)
      e2e_find_window
      e2e_wait_shows mainmenu
      e2e_click 400 128
      e2e_wait_shows prologue ;;
    play)
      e2e_into_play ;;
    score)
      e2e_into_play
      e2e_key Escape
      e2e_wait_shows score ;;
  esac
  "$CLOSEWINDOW" "$WIN" >"$T/close.err" 2>&1 || e2e_fail "$1: cannot send the close request: $(cat "$T/close.err")"
  e2e_wait_exit
  [ "$GAME_STATUS" = 0 ] || e2e_fail "$1: the close button ended the game with status $GAME_STATUS, not 0"
  # Status 0 comes only from the end of main, after the shutdown; an abrupt
  # end gives 1 or dies by a signal.
  [ ! -s "$T/game.death" ] || e2e_fail "$1: the game died: $(cat "$T/game.death")"
  e2e_log "$1: the close button ends the program with status 0"
}

for screen in mainmenu prologue play score; do
  e2e_close_case "$screen"
done
