#!/bin/sh
# The game's own pointer picture, shown by the window system over the game's
# window, in the main menu and in play: the cursor the X server shows there
# (read through XFixes) is the pointer picture pixel for pixel, its mask
# colour transparent, with the library's hot spot, and it stays so.
. "$(dirname "$0")/lib.sh"
e2e_begin pointer "$1"
XPOINTER=$(dirname "$REFPIC")/xpointer
[ -x "$XPOINTER" ] || e2e_fail "no helper at $XPOINTER (build the xpointer target)"
# The library's Windows layer makes the pointer a Windows cursor of the
# system's cursor size (32 x 32 under wine), the picture at its top left over
# a transparent rest, and wine makes that an X cursor of the same size: every
# colour and the hot spot come through, the padding is wine's.
E2E_CURSOR_FAITHFUL=exact
[ -n "${VELDRAK_WINE:-}" ] && E2E_CURSOR_FAITHFUL=padded
e2e_start_x
"$REFPIC" cursor "$DAT" >"$T/ref-pointer.txt" 2>"$T/refpic.err" ||
  e2e_fail "refpic could not draw the pointer: $(cat "$T/refpic.err")"

# pointer_shown: the X server shows the pointer picture now ($T/pointer.txt).
pointer_shown() {
  e2e__check_running
  "$XPOINTER" >"$T/pointer.txt" 2>"$T/xpointer.err" || e2e_fail "xpointer: $(cat "$T/xpointer.err")"
  POINTER_DIFF=$("$XPOINTER" compare "$T/ref-pointer.txt" "$T/pointer.txt" "$E2E_CURSOR_FAITHFUL")
}

# pointer_holds WHERE: waits for the pointer picture, then sees it stay for a
# second; the game hides and shows its pointer in every frame.
pointer_holds() {
  POINTER_DIFF=
  e2e_deadline=$(($(date +%s) + E2E_LIMIT))
  until pointer_shown; do
    if [ "$(date +%s)" -ge "$e2e_deadline" ]; then
      cp "$T/pointer.txt" "$T/wrong-pointer-$2.txt"
      e2e_fail "$1: within ${E2E_LIMIT}s the X server showed no pointer like the game's picture:" \
        "$POINTER_DIFF (the last cursor: $T/wrong-pointer-$2.txt, expected $T/ref-pointer.txt)"
    fi
    sleep "$E2E_POLL"
  done
  looks=0
  while [ "$looks" -lt 20 ]; do
    pointer_shown || e2e_fail "$1: the pointer changed after it was shown: $POINTER_DIFF"
    looks=$((looks + 1))
    sleep "$E2E_POLL"
  done
  e2e_log "$1: the X server shows the game's pointer picture ($E2E_CURSOR_FAITHFUL)"
}

e2e_sound_home "$T/home"
e2e_start_game "$T/home" "$BUILD"
e2e_find_window
e2e_ref mainmenu mainmenu
e2e_wait_shows mainmenu
# Over the menu picture, away from the buttons.
e2e_pointer 650 60
pointer_holds "in the main menu" menu

e2e_into_play
# Over the sky, where no bolt has been called.
e2e_pointer 600 100
pointer_holds "in play" play
e2e_stop_game
