#!/bin/sh
# Memory that runs out while the game loads its files: under an address-space
# limit a little below what the game needs, it ends with status 1 and says so
# on standard error, never by a signal. The limits go down from what a game at
# its main menu has used, a step at a time, until the shortage comes before
# the files are loaded.
. "$(dirname "$0")/lib.sh"
e2e_skip_emulated memory_limit "qemu-user does not pass an address-space limit (ulimit -v) on to the program, so no limit makes the game run short"
e2e_begin memory_limit "$1"
e2e_start_x
e2e_sound_home "$T/home"

STEP=${E2E_MEMORY_STEP:-256}   # KiB between two limits
MAX_RUNS=${E2E_MEMORY_RUNS:-200}

# No xmessage on the game's PATH: the library then prints its message on
# standard output instead of waiting for a box to be answered.
mkdir -p "$T/no-tools"
cat >"$T/limited" <<EOF
#!/bin/sh
ulimit -v "\$(cat "$T/limit")" || exit 97
PATH="$T/no-tools" exec "$EXE" 2>"$T/err"
EOF
chmod +x "$T/limited"

# What a game at its main menu has needed: its window opens before the sound
# and the files, so only the menu shows that all of them are in.
e2e_ref mainmenu mainmenu
e2e_start_game "$T/home" "$BUILD"
e2e_find_window
e2e_wait_shows mainmenu
PEAK=$(awk '/^VmPeak:/ { print $2 }' "/proc/$GAME_PID/status")
e2e_stop_game
[ -n "$PEAK" ] || e2e_fail "cannot read the game's VmPeak"
e2e_log "a game at its main menu has used $PEAK KiB of address space"

e2e__game_window_quiet() {
  WIN=$(xwininfo -root -children 2>/dev/null |
    awk -v class="\"$E2E_CLASS\")" 'index($0, class) && / 800x320\+/ { print $1; exit }')
  [ -n "$WIN" ] && xwininfo -id "$WIN" 2>/dev/null | grep -q 'Map State: IsViewable'
}
# The main menu shows, or the game has ended: a game that has opened its
# window may still run short on the sound or the files.
e2e__menu_quiet() {
  e2e__game_window_quiet && e2e_dump "$T/last.ppm" || return 1
  menu_diff=$(e2e_diff "$T/last.ppm" "$T/ref-mainmenu.ppm" 0 0 800 320)
  [ "${menu_diff%% *}" = 0 ]
}
e2e__settled() { e2e_game_ended || e2e__menu_quiet; }

# run_under KIB: runs the game under that limit until its main menu shows (then
# stops it, STARTED=1) or it ends (STARTED=0, GAME_STATUS and SAID set).
run_under() {
  echo "$1" >"$T/limit"
  : >"$T/game.out"
  : >"$T/err"
  e2e_start_game "$T/home" "$BUILD" "$T/limited"
  e2e_wait "$E2E_LIMIT" "the game under a limit of $1 KiB to show its menu or end" e2e__settled
  if e2e_game_ended; then
    e2e_wait_exit
    SAID=$(cat "$T/err")
    STARTED=0
  else
    e2e_stop_game
    STARTED=1
  fi
}

# The least limit under which the game starts, to within a step.
low=0 high=$PEAK
while [ $((high - low)) -gt "$STEP" ]; do
  mid=$(((low + high) / 2))
  run_under "$mid"
  if [ "$STARTED" = 1 ]; then high=$mid; else low=$mid; fi
done
e2e_log "the game starts under $high KiB and not under $low KiB"

as_limit=$high
runs=0 short=0 lost=0 aborted=0
while [ "$runs" -lt "$MAX_RUNS" ]; do
  run_under "$as_limit"
  if [ "$STARTED" = 0 ]; then
    case $SAID in
      # The steps before the files: the library's threads (the C library
      # gives up when it cannot make one), the window, the sound.
      *"thread-local data"* | *"Cannot open an 800 x 320 window"* | *"Error initializing sound"* | \
        *"Cannot start the timer"* | *"Cannot use the"* | *"Cannot start the Allegro library"*)
        e2e_log "under $as_limit KiB the shortage comes before the files: \"$SAID\""
        break
        ;;
    esac
    # libxcb closes the connection when an allocation inside it fails, and
    # Xlib reports that as a lost connection; whether the shortage meets the
    # window system or the game first is chance. Status 1 and a message still.
    if [ "$GAME_STATUS" = 1 ] && case $SAID in *"connection to the X server was lost"*) true ;; *) false ;; esac; then
      lost=$((lost + 1))
      runs=$((runs + 1))
      as_limit=$((as_limit - STEP))
      continue
    fi
    if e2e_xlib_abort "$GAME_STATUS" "$SAID"; then
      aborted=$((aborted + 1))
      runs=$((runs + 1))
      as_limit=$((as_limit - STEP))
      continue
    fi
    [ "$GAME_STATUS" = 1 ] ||
      e2e_fail "under $as_limit KiB the game ended with status $GAME_STATUS: $SAID $(cat "$T/game.out")"
    case $SAID in
      *veldrak.wav* | *veldrak.dat* | *"Cannot create"*)
        short=$((short + 1))
        echo "$SAID" >>"$T/said"
        ;;
      *) e2e_fail "under $as_limit KiB the game ended with status 1 saying \"$SAID\" on standard error" ;;
    esac
  fi
  runs=$((runs + 1))
  as_limit=$((as_limit - STEP))
done
[ "$short" -gt 0 ] || e2e_fail "no limit ran out of memory while the files were loaded"
[ "$lost" = 0 ] || e2e_log "$lost limits ran out inside Xlib: status 1 and the lost connection's message"
[ "$aborted" = 0 ] || e2e_log "$aborted limits ran out inside Xlib where it asserts: aborted"
e2e_log "$short limits down to $as_limit KiB ran out while the files were loaded: status 1 and a message each time:"
grep -v '^ALSA lib' "$T/said" | sort | uniq -c >&2
