#!/bin/sh
# The window that cannot be opened: the message says so and gives the
# library's own reason, in the message box and on standard error, and the game
# ends with status 1 once the box is answered.
#
# The library's X driver takes any visual an X server offers (8, 15, 16, 24
# and 30-bit screens, every visual class, all converted from 32 bits), so what
# makes it fail in a real X server is the memory for the window's picture: an
# address-space limit above what the library's start needs and below what
# the window needs. It is found the way a bisection finds it, each try a start
# of the game that stops at its first shortage; only the C library's arenas
# are held to one, so the same limit runs out at the same step every time.
. "$(dirname "$0")/lib.sh"
e2e_skip_emulated window_failure "qemu-user does not pass an address-space limit (ulimit -v) on to the program, so no limit stops the game at its window"
e2e_begin window_failure "$1"
e2e_start_x
e2e_sound_home "$T/home"

WINDOW_LINE="Cannot open an 800 x 320 window at 32-bit colour."
# What the library's X driver gives as its reason when memory runs out.
REASONS="Can not create XImage|Not enough memory"

cat >"$T/limited" <<EOF
#!/bin/sh
ulimit -v "\$(cat "$T/limit")" || exit 97
MALLOC_ARENA_MAX=1 exec "$EXE" 2>"$T/err"
EOF
chmod +x "$T/limited"

e2e_start_game "$T/home" "$BUILD"
e2e_find_window
PEAK=$(awk '/^VmPeak:/ { print $2 }' "/proc/$GAME_PID/status")
e2e_stop_game
[ -n "$PEAK" ] || e2e_fail "cannot read the game's VmPeak"

# Quiet looks: a game that ends here is an outcome, not a failure.
window_up() {
  w=$(xwininfo -root -children 2>/dev/null |
    awk -v class="\"$E2E_CLASS\")" 'index($0, class) && / 800x320\+/ { print $1; exit }')
  [ -n "$w" ] && xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable'
}
box_up() {
  for child in $(e2e_children "$GAME_PID"); do
    [ "$(cat "/proc/$child/comm" 2>/dev/null)" = xmessage ] || continue
    w=$(xwininfo -root -children 2>/dev/null | awk '/\("xmessage" "Xmessage"\)/ { print $1; exit }')
    [ -n "$w" ] && xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable' && return 0
  done
  return 1
}
settled() { e2e_game_ended || box_up || window_up; }

# stage TEXT: where the start ran short: before (the window was not yet
# asked for), window, or after; or lost and abort, where Xlib met the
# shortage first.
stage() {
  e2e_xlib_abort "$GAME_STATUS" "$1" && { echo abort; return; }
  case $1 in
    "$WINDOW_LINE"*) echo window ;;
    # libxcb closes the connection when an allocation inside it fails, and
    # Xlib reports that as a lost connection: the shortage met it first.
    *"connection to the X server was lost"*) echo lost ;;
    "Cannot start the Allegro library"* | "Cannot use the"* | "Cannot start the timer"* | \
      *"thread-local data"* | *"error while loading shared libraries"*) echo before ;;
    "Error initializing sound system"* | *veldrak.dat* | *veldrak.wav* | *"not enough memory"* | \
      *"Cannot create"*) echo after ;;
    *) echo unknown ;;
  esac
}

# run_under KIB: starts the game under that limit; sets OUTCOME (its stage),
# SAID (the box's text, or standard error's without a box) and GAME_STATUS.
run_under() {
  echo "$1" >"$T/limit"
  : >"$T/err"
  e2e_start_game "$T/home" "$BUILD" "$T/limited"
  e2e_wait "$E2E_LIMIT" "the game under a limit of $1 KiB to start, end or show a box" settled
  if box_up; then
    e2e_wait_message
    SAID=$MESSAGE_TEXT
    e2e_answer_message
    e2e_wait_exit
  elif e2e_game_ended; then
    e2e_wait_exit
    SAID=$(grep -v '^ALSA lib' "$T/err")
  else
    e2e_stop_game
    OUTCOME=after SAID=
    return
  fi
  OUTCOME=$(stage "$SAID")
  [ "$OUTCOME" != unknown ] ||
    e2e_fail "under $1 KiB the game ended with status $GAME_STATUS saying \"$SAID\" ($(cat "$T/game.out"))"
}

low=0 high=$PEAK
OUTCOME='' lost=0
while [ "$OUTCOME" != window ]; do
  [ $((high - low)) -gt 16 ] ||
    e2e_fail "no limit between $low and $high KiB stops the game at its window"
  case $OUTCOME in lost | abort) ;; *) mid=$(((low + high) / 2)) ;; esac
  run_under "$mid"
  e2e_log "under $mid KiB: $OUTCOME${SAID:+: $(echo "$SAID" | head -1)}"
  case $OUTCOME in
    before) low=$mid ;;
    after) high=$mid ;;
    # The same limit again: which meets the shortage first is chance.
    lost | abort)
      lost=$((lost + 1))
      [ "$lost" -lt 10 ] || e2e_fail "under $mid KiB the game ran out inside Xlib $lost times"
      ;;
  esac
done

[ "$GAME_STATUS" = 1 ] || e2e_fail "the game ended with status $GAME_STATUS, not 1, after \"$SAID\""
reason=$(printf '%s\n' "$SAID" | sed -n 2p)
[ "$(printf '%s\n' "$SAID" | wc -l)" = 2 ] && printf '%s\n' "$reason" | grep -qxE "$REASONS" ||
  e2e_fail "the message box reads \"$SAID\": not the game's line and the library's reason ($REASONS)"
# xmessage, started by the game, writes its own warnings there too.
[ "$(awk -v line="$WINDOW_LINE" 'seen { print; exit } $0 == line { seen = 1 }' "$T/err")" = "$reason" ] ||
  e2e_fail "standard error holds \"$(cat "$T/err")\", not the box's message"
e2e_log "under $mid KiB: \"$WINDOW_LINE\" with the library's reason \"$reason\"," \
  "in the box and on standard error, status 1"
