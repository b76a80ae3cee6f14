# Shared by the end-to-end scripts, which source it: an X server of the test's
# own, the game started in a folder and a HOME of the test's choosing, the
# window found and looked at through dumps, the mouse and keys worked as a
# player would, and the game's sound caught in a file.
#
#   . "$(dirname "$0")/lib.sh"
#   e2e_begin NAME "$1"          # $1: the built veldrak executable
#   e2e_start_x
#   e2e_sound_home "$T/home"     # or e2e_mute_home
#   e2e_start_game "$T/home" "$BUILD" "$EXE"
#   e2e_find_window
#   e2e_ref mainmenu mainmenu; e2e_wait_shows mainmenu
#   e2e_click 400 128 ...
#
# Waiting is always polling a condition with a limit: the machines are shared
# and slow down. The only pause of its own is holding a button or a key.
#
# The same scripts play the Windows build under wine: with VELDRAK_WINE set
# to tests/wine/wine.sh, that file is sourced last and sets what differs (how
# the game is started, its window's class, the message box, the sound device).

E2E_POLL=0.05          # between two looks at a condition
E2E_LIMIT=${E2E_LIMIT:-60}  # seconds for anything the game should do soon
E2E_CLASS=Veldrak      # the X class the game gives its window
E2E_LAUNCH=            # words before the executable on its command line

# e2e_platform_cleanup: what the platform leaves running, ended with the test.
e2e_platform_cleanup() { :; }

# printf, since the shell's echo would take a folder's "\tmp" for a tab.
e2e_log() { printf 'e2e[%s]: %s\n' "$E2E_NAME" "$*" >&2; }

e2e_fail() {
  e2e_log "FAIL: $*"
  E2E_FAILED=1
  exit 1
}

# The status that CTest takes for a skipped test (SKIP_RETURN_CODE).
E2E_SKIP=77

# e2e_emulated: the tests run under qemu-user, which emulates another
# architecture's programs one by one and passes some of their system calls on
# differently (address-space limits it keeps for itself); sets EMULATOR. qemu
# shows a program its own /proc/self as the program's, so the shell's process
# is looked at from another, readlink's: there its executable is qemu's own.
e2e_emulated() {
  EMULATOR=$(readlink "/proc/$$/exe" 2>/dev/null) || return 1
  case ${EMULATOR##*/} in
    qemu-* | *-binfmt-*) return 0 ;;
  esac
  return 1
}

# e2e_skip_emulated NAME WHY: ends the test as skipped, saying WHY, when it
# runs under qemu-user.
e2e_skip_emulated() {
  e2e_emulated || return 0
  printf 'e2e[%s]: SKIPPED under qemu-user (%s): %s\n' "$1" "$EMULATOR" "$2" >&2
  exit "$E2E_SKIP"
}

# e2e_begin NAME EXE: checks the tools, makes the test folder $T, sets $EXE
# (absolute), $BUILD (its folder, where the built assets are), $DAT, $WAV and
# $REFPIC, and arranges the cleanup.
e2e_begin() {
  E2E_NAME=$1
  E2E_FAILED=0
  XVFB_PID=
  GAME_PID=
  [ -n "$2" ] || { echo "usage: sh $0 PATH-TO-VELDRAK" >&2; exit 2; }
  for tool in Xvfb xdpyinfo xwininfo xdotool xwd xwdtopnm pnmtopng; do
    command -v "$tool" >/dev/null 2>&1 || { echo "e2e[$E2E_NAME]: missing tool $tool" >&2; exit 1; }
  done
  [ -x "$2" ] || { echo "e2e[$E2E_NAME]: no executable at $2" >&2; exit 1; }
  EXE=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
  BUILD=$(dirname "$EXE")
  DAT=$BUILD/veldrak.dat
  WAV=$BUILD/veldrak.wav
  REFPIC=${VELDRAK_REFPIC:-$BUILD/tests/e2e/refpic}
  [ -x "$REFPIC" ] || { echo "e2e[$E2E_NAME]: no helper at $REFPIC (build the refpic target)" >&2; exit 1; }
  [ -r "$DAT" ] && [ -r "$WAV" ] || { echo "e2e[$E2E_NAME]: no built assets beside $EXE" >&2; exit 1; }
  T=$(mktemp -d "${TMPDIR:-/tmp}/veldrak-e2e-$E2E_NAME.XXXXXX")
  trap 'e2e_cleanup' EXIT
  trap 'E2E_FAILED=1; exit 130' INT TERM HUP
  POINTER_SIZE=$("$REFPIC" pointer "$DAT") || e2e_fail "cannot read the pointer picture of $DAT"
  POINTER_W=${POINTER_SIZE% *}
  POINTER_H=${POINTER_SIZE#* }
}

e2e_cleanup() {
  status=$?
  trap - EXIT INT TERM HUP
  [ "$status" -eq 0 ] || E2E_FAILED=1
  e2e_stop_game
  e2e_platform_cleanup
  e2e_stop_x
  if [ "$E2E_FAILED" = 1 ]; then
    for ppm in "$T"/*.ppm; do
      [ -f "$ppm" ] && pnmtopng <"$ppm" >"${ppm%.ppm}.png" 2>/dev/null
    done
    e2e_log "dumps (.ppm with .png beside them), the game's output and logs are left in $T"
  else
    rm -rf "$T"
  fi
  exit "$status"
}

# e2e_wait SECONDS WHAT COMMAND [ARG...]: polls COMMAND until it succeeds.
e2e_wait() {
  limit=$1 what=$2
  shift 2
  e2e_deadline=$(($(date +%s) + limit))
  until "$@"; do
    [ "$(date +%s)" -lt "$e2e_deadline" ] || e2e_fail "waited ${limit}s for $what"
    sleep "$E2E_POLL"
  done
}

# --- the X server ---------------------------------------------------------

# e2e_xvfb_options: what Xvfb needs here beyond its usual options.
# qemu-user's s390x gives a shared-memory segment's mode back 16 bits too high
# (0600 as 0140000000), so the server refuses the game's MIT-SHM pictures
# (BadAccess on ShmAttach) to anyone but root; without the extension the
# library sends its pictures through the socket.
e2e_xvfb_options() {
  if e2e_emulated && [ "$(uname -m)" = s390x ]; then echo "-extension MIT-SHM"; fi
}

# e2e__x_ours N: display N answers, and it is our server that holds it.
e2e__x_ours() {
  xdpyinfo -display ":$1" >/dev/null 2>&1 &&
    [ "$(tr -d ' \n' <"/tmp/.X$1-lock" 2>/dev/null)" = "$XVFB_PID" ]
}

# e2e__x_gone: our server has given up (the number was taken after all).
e2e__x_gone() { [ ! -d "/proc/$XVFB_PID" ] || [ "$(cut -d' ' -f3 "/proc/$XVFB_PID/stat" 2>/dev/null)" = Z ]; }

# e2e_start_x: a display of this test's own, so tests started together under
# ctest -j never share one. The number comes from the shell's PID, well above
# the numbers people and other tools take by habit; taken ones are skipped.
e2e_start_x() {
  n=$((200 + $$ % 700))
  tries=0
  while :; do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
      # -noreset: by default the server resets when its last client leaves
      # and drops a client that connects meanwhile, so a game started just
      # after the last one ended (or after a look with xdotool) would find no
      # display now and then, the more often the busier the machine.
      # shellcheck disable=SC2046
      Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -noreset $(e2e_xvfb_options) >"$T/xvfb.log" 2>&1 &
      XVFB_PID=$!
      e2e_deadline=$(($(date +%s) + 30))
      until e2e__x_ours "$n"; do
        e2e__x_gone && break
        [ "$(date +%s)" -lt "$e2e_deadline" ] || e2e_fail "Xvfb :$n did not answer in 30s (see $T/xvfb.log)"
        sleep "$E2E_POLL"
      done
      # Not asked again: a second look that went astray would wait here on a
      # server that runs.
      e2e__x_gone || break
      wait "$XVFB_PID" 2>/dev/null
      XVFB_PID=
    fi
    n=$((n + 1))
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || e2e_fail "found no free display number"
  done
  DISPLAY=:$n
  export DISPLAY
}

# e2e_stop_x [SIGNAL]: ends this test's X server by SIGNAL (TERM by default)
# and waits for it. A server killed outright leaves its lock and socket
# behind; they go too, so the number is free again.
e2e_stop_x() {
  [ -n "$XVFB_PID" ] || return 0
  kill -s "${1:-TERM}" "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
  n=${DISPLAY#:}
  if [ -e "/tmp/.X$n-lock" ] && [ "$(tr -d ' \n' <"/tmp/.X$n-lock")" = "$XVFB_PID" ]; then
    rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
  fi
  XVFB_PID=
}

# --- homes: where ALSA looks for its settings -------------------------------

# e2e_sound_home DIR: the default sound device writes everything played into
# DIR/capture.raw and plays it nowhere, so the game can start its sound on a
# machine without a sound card and the test can hear what it plays.
e2e_sound_home() {
  mkdir -p "$1"
  cat >"$1/.asoundrc" <<EOF
pcm.!default {
  type file
  slave.pcm "null"
  file "$1/capture.raw"
  format "raw"
}
EOF
  CAPTURE=$1/capture.raw
}

# e2e_stalled_sound_home DIR: as e2e_sound_home, but the capture file is a
# FIFO that nothing reads: the game's sound device waits in its open for ever,
# so a game started with this home stays in its start-up, its window open and
# its files not yet read, until it is ended.
e2e_stalled_sound_home() {
  e2e_sound_home "$1"
  rm -f "$CAPTURE"
  mkfifo "$CAPTURE"
}

# e2e_mute_home DIR: a default sound device that cannot be opened, even on a
# machine that has a sound card.
e2e_mute_home() {
  mkdir -p "$1"
  cat >"$1/.asoundrc" <<EOF
pcm.!default {
  type hw
  card 99
}
EOF
}

# --- the game ---------------------------------------------------------------

# e2e_start_game HOME DIR [EXE]: runs the game in DIR with HOME; sets GAME_PID.
# Its exit status lands in $T/game.rc, its output in $T/game.out (standard
# error too, unless the test sets E2E_STDERR_APART=1 for $T/game.err), and the
# shell's word on a death by a signal ("Aborted", "Terminated") in
# $T/game.death. The output of earlier games stays above line $GAME_OUT_FROM
# (and byte $GAME_ERR_FROM of $T/game.err).
e2e_start_game() {
  rm -f "$T/game.pid" "$T/game.rc" "$T/game.rc.new"
  GAME_OUT_FROM=$(($(cat "$T/game.out" 2>/dev/null | wc -l) + 1))
  GAME_ERR_FROM=$(cat "$T/game.err" 2>/dev/null | wc -c)
  E2E_STARTED="$1|$2|${3:-$EXE}"
  e2e_err=$T/game.out
  [ "${E2E_STDERR_APART:-0}" = 1 ] && e2e_err=$T/game.err
  # Out of the way, so the game starts with the pointer outside its window.
  xdotool mousemove 1000 700
  (
    cd "$2" || exit 1
    # Nothing from the caller's own settings may reach the library or ALSA.
    env -u ALLEGRO -u XDG_CONFIG_HOME -u ALSA_CONFIG_PATH HOME="$1" \
      sh -c 'echo $$ >"$0"; out=$1 err=$2; shift 2; exec "$@" >>"$out" 2>>"$err"' \
      "$T/game.pid" "$T/game.out" "$e2e_err" $E2E_LAUNCH "${3:-$EXE}" 2>>"$T/game.death"
    echo $? >"$T/game.rc.new"
    mv "$T/game.rc.new" "$T/game.rc"
  ) &
  e2e_wait 30 "the game process to start" test -s "$T/game.pid"
  GAME_PID=$(cat "$T/game.pid")
  WIN=
}

e2e_game_ended() { [ -s "$T/game.rc" ]; }

# e2e_wait_exit [SECONDS]: waits for the game to end; sets GAME_STATUS.
e2e_wait_exit() {
  e2e_wait "${1:-$E2E_LIMIT}" "the game to end" e2e_game_ended
  GAME_STATUS=$(cat "$T/game.rc")
  GAME_PID=
}

# e2e_stop_game: ends the game this test started, if it still runs. Also run
# by the cleanup, so it never fails: what will not end is killed outright.
e2e_stop_game() {
  if [ -n "$GAME_PID" ] && ! e2e_game_ended; then
    for child in $(e2e_children "$GAME_PID"); do kill "$child" 2>/dev/null; done
    kill "$GAME_PID" 2>/dev/null
    e2e__ended_within 30 || { kill -KILL "$GAME_PID" 2>/dev/null; e2e__ended_within 10; }
  fi
  GAME_PID=
}

e2e__ended_within() {
  e2e_deadline=$(($(date +%s) + $1))
  until e2e_game_ended; do
    [ "$(date +%s)" -lt "$e2e_deadline" ] || return 1
    sleep "$E2E_POLL"
  done
}

# e2e_children PID: the processes whose parent is PID.
e2e_children() {
  e2e_parent=$1
  for stat in /proc/[0-9]*/stat; do
    line=$(cat "$stat" 2>/dev/null) || continue
    # After the name in brackets: state, then the parent's id.
    set -- ${line##*) }
    if [ "$2" = "$e2e_parent" ]; then
      pid=${stat#/proc/}
      echo "${pid%/stat}"
    fi
  done
}

# e2e_xlib_abort STATUS TEXT: the game was aborted (status 134) by a failed
# assertion, TEXT being what it wrote on standard error. Under a memory limit
# this is Xlib's: it asserts that its own allocations succeed (xcb_io.c, seen
# on the library's input thread), so whichever of its threads meets the
# shortage first decides, by chance, whether the game can say anything. When
# even the assertion's report cannot be allocated, the C library writes
# "Unexpected error." instead. Neither the game nor its loader asserts.
e2e_xlib_abort() {
  [ "$1" = 134 ] || return 1
  case $2 in
    *"xcb_io.c"*"Assertion"* | *"Unexpected error."*) return 0 ;;
  esac
  return 1
}

# --- the window and what it shows --------------------------------------------

# e2e_said: what the game last started has written so far.
e2e_said() {
  tail -n +"$GAME_OUT_FROM" "$T/game.out" 2>/dev/null
  tail -c +$((GAME_ERR_FROM + 1)) "$T/game.err" 2>/dev/null
}

# A start that could not reach the X server while the server answers this
# test is the harness's fault, not the game's: it is made again, this many
# times at most in a test.
E2E_START_RETRIES=3

# e2e__unreached: the game has ended at its first step for want of the
# display that our server gives.
e2e__unreached() {
  [ "$(cat "$T/game.rc")" = 1 ] && e2e_said | grep -q 'no display could be opened' &&
    e2e__x_ours "${DISPLAY#:}"
}

e2e__check_running() {
  if e2e_game_ended && [ "$E2E_START_RETRIES" -gt 0 ] && e2e__unreached; then
    E2E_START_RETRIES=$((E2E_START_RETRIES - 1))
    e2e_log "the game could not reach the X server, which answers; started again: $(e2e_said | tr '\n' ' ')"
    waiting_until=$e2e_deadline
    IFS='|' read -r again_home again_dir again_exe <<EOF
$E2E_STARTED
EOF
    e2e_start_game "$again_home" "$again_dir" "$again_exe"
    # The new start has the time a start has.
    e2e_deadline=$(($(date +%s) + E2E_LIMIT))
    [ "${waiting_until:-0}" -lt "$e2e_deadline" ] || e2e_deadline=$waiting_until
    return 1
  fi
  if e2e_game_ended; then
    GAME_STATUS=$(cat "$T/game.rc")
    GAME_PID=
    e2e_fail "the game ended with status $GAME_STATUS (its output: $T/game.out, $T/game.err, $T/game.death)"
  fi
}

e2e__game_window() {
  e2e__check_running
  # The library's windows carry its class; the first one is not yet sized.
  WIN=$(xwininfo -root -children 2>/dev/null |
    awk -v class="\"$E2E_CLASS\")" 'index($0, class) && / 800x320\+/ { print $1; exit }')
  [ -n "$WIN" ] && xwininfo -id "$WIN" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# e2e_find_window: sets WIN to the game's visible 800 x 320 window.
e2e_find_window() {
  e2e_wait "$E2E_LIMIT" "the game's 800 x 320 window" e2e__game_window
  # Where the library shows its pointer until the X pointer comes in.
  POINTER_X=400
  POINTER_Y=160
  info=$(xwininfo -id "$WIN")
  echo "$info" | grep -q 'Width: 800$' && echo "$info" | grep -q 'Height: 320$' ||
    e2e_fail "the game's window is not 800 x 320: $info"
}

# e2e_dump OUT.ppm: the window as it is now.
e2e_dump() {
  xwd -silent -id "$WIN" >"$T/dump.xwd" 2>/dev/null && xwdtopnm <"$T/dump.xwd" >"$1" 2>/dev/null &&
    [ -s "$1" ]
}

# e2e_ref NAME SCREEN [SCORE [HEALTH]]: $T/ref-NAME.ppm, what the window should
# show, drawn from the built pictures (see refpic.cpp).
e2e_ref() {
  "$REFPIC" picture "$DAT" "$2" "$T/ref-$1.ppm" $3 $4 >/dev/null 2>"$T/refpic.err" ||
    e2e_fail "refpic could not draw $1: $(cat "$T/refpic.err")"
}

# e2e_pointer X Y: moves the pointer in the window and waits until it stays.
# The library starts its pointer in the middle of the window; when the X
# pointer comes in it reads moves against a stale place for a while, and puts
# the X pointer back where it thinks its own pointer is. So the X pointer
# enters right at the middle, and a move counts only once the X pointer has
# stayed where it was sent while the game looked.
e2e_pointer() {
  if [ "$E2E_ENTERED" != "$GAME_PID" ]; then
    E2E_ENTERED=$GAME_PID
    e2e__pointer_to 400 160
  fi
  e2e__pointer_to "$1" "$2"
}

e2e__pointer_to() {
  POINTER_X=$1
  POINTER_Y=$2
  tries=0
  while :; do
    xdotool mousemove --window "$WIN" "$1" "$2"
    e2e_wait 30 "the pointer to reach $1,$2" e2e__pointer_at
    stayed=0
    while [ "$stayed" -lt 6 ] && e2e__pointer_at; do
      stayed=$((stayed + 1))
      sleep "$E2E_POLL"
    done
    [ "$stayed" -lt 6 ] || return 0
    tries=$((tries + 1))
    [ "$tries" -lt 20 ] || e2e_fail "the pointer does not stay at $1,$2: $(xdotool getmouselocation)"
  done
}

e2e__pointer_at() {
  eval "$(xdotool getmouselocation --shell 2>/dev/null)"
  origin=$(xwininfo -id "$WIN" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }')
  [ "$X" = "$((${origin% *} + POINTER_X))" ] && [ "$Y" = "$((${origin#* } + POINTER_Y))" ]
}

# The rectangle the pointer picture may cover, with a pixel to spare.
e2e__pointer_rect() { echo "$((POINTER_X - 1)) $((POINTER_Y - 1)) $((POINTER_W + 2)) $((POINTER_H + 2))"; }

# e2e_diff DUMP REF X Y W H: "COUNT MINX MINY MAXX MAXY" of the pixels that
# differ in the rectangle, the pointer left out.
e2e_diff() {
  # shellcheck disable=SC2046
  "$REFPIC" diff "$1" "$2" "$3" "$4" "$5" "$6" $(e2e__pointer_rect)
}

# e2e_shows REF [X Y W H]: a fresh dump ($T/last.ppm) equals REF exactly in the
# rectangle (the whole window by default) away from the pointer.
e2e_shows() {
  e2e__check_running
  e2e_dump "$T/last.ppm" || return 1
  E2E_LAST_DIFF=$(e2e_diff "$T/last.ppm" "$1" "${2:-0}" "${3:-0}" "${4:-800}" "${5:-320}")
  [ "${E2E_LAST_DIFF%% *}" = 0 ]
}

# e2e_wait_shows NAME [X Y W H]: waits until the window shows $T/ref-NAME.ppm.
e2e_wait_shows() {
  E2E_LAST_DIFF=
  e2e_deadline=$(($(date +%s) + E2E_LIMIT))
  until e2e_shows "$T/ref-$1.ppm" "$2" "$3" "$4" "$5"; do
    if [ "$(date +%s)" -ge "$e2e_deadline" ]; then
      cp "$T/last.ppm" "$T/wrong-$1.ppm" 2>/dev/null
      e2e_fail "the window did not show $1 within ${E2E_LIMIT}s: last dump $T/wrong-$1.ppm" \
        "differs from $T/ref-$1.ppm in $E2E_LAST_DIFF (pixels, box x0 y0 x1 y1)"
    fi
    sleep "$E2E_POLL"
  done
}

# e2e_number DUMP SCREEN X Y MAX: the number printed at X,Y, or -1.
e2e_number() { "$REFPIC" number "$DAT" "$2" "$1" "$3" "$4" "$5"; }

# --- the player's hands -------------------------------------------------------

# How long the hands hold a button or a key: about 100 ms, longer than a
# frame, unless the test sets E2E_HOLD=0 for presses that come and go between
# two of the game's looks, as a touchpad's tap does.
E2E_HOLD=${E2E_HOLD:-0.1}

# e2e_click X Y: the left button pressed at X,Y for E2E_HOLD.
e2e_click() {
  e2e_pointer "$1" "$2"
  if [ "$E2E_HOLD" = 0 ]; then
    xdotool click 1
  else
    xdotool mousedown 1
    sleep "$E2E_HOLD"
    xdotool mouseup 1
  fi
}

e2e__focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(($1))" ]; }
# e2e__focus WINDOW: asks for the focus again for as long as WINDOW lacks it,
# so a request that went astray or a focus taken away is not waited out.
e2e__focus() { e2e__focused "$1" || { xdotool windowfocus "$1" 2>/dev/null; e2e__focused "$1"; }; }

# e2e_key KEY [WINDOW]: focuses the window (no window manager here) and holds
# KEY for E2E_HOLD.
e2e_key() {
  target=${2:-$WIN}
  e2e_wait 30 "the focus on window $target" e2e__focus "$target"
  if [ "$E2E_HOLD" = 0 ]; then
    xdotool key "$1"
  else
    xdotool keydown "$1"
    sleep "$E2E_HOLD"
    xdotool keyup "$1"
  fi
}

# --- into play -------------------------------------------------------------------

# Where peasants run: sprites 32 high from y 242.
E2E_STRIP_Y=242
E2E_STRIP_H=32

# e2e_field_shown: a fresh dump ($T/last.ppm) shows the play field with health
# 100 and score 0 everywhere but the strip, where peasants may already run.
e2e_field_shown() {
  e2e__check_running
  e2e_dump "$T/last.ppm" || return 1
  above=$(e2e_diff "$T/last.ppm" "$T/ref-field.ppm" 0 0 800 "$E2E_STRIP_Y")
  below=$(e2e_diff "$T/last.ppm" "$T/ref-field.ppm" 0 $((E2E_STRIP_Y + E2E_STRIP_H)) \
    800 $((320 - E2E_STRIP_Y - E2E_STRIP_H)))
  [ "${above%% *}" = 0 ] && [ "${below%% *}" = 0 ]
}

# e2e_into_play: takes a game just started through Start and Continue, each
# screen waited for, and returns once the play field shows.
e2e_into_play() {
  [ -s "$T/ref-field.ppm" ] || { e2e_ref mainmenu mainmenu; e2e_ref prologue prologue; e2e_ref field play 0 100; }
  e2e_find_window
  e2e_wait_shows mainmenu
  e2e_click 400 128
  e2e_wait_shows prologue
  e2e_click 400 208
  e2e_wait "$E2E_LIMIT" "the play field with health 100 and score 0 (last dump $T/last.ppm)" e2e_field_shown
}

# e2e_jitter MAX_MS: lets a random time of up to MAX_MS pass. It waits for
# nothing: a test of what may go wrong at any moment of a frame lands its blow
# at a different moment each round.
e2e_jitter() {
  ms=$(($(od -An -N2 -tu2 /dev/urandom) % $1))
  sleep "$((ms / 1000)).$(printf '%03d' $((ms % 1000)))"
}

# --- the library's message box --------------------------------------------------

e2e__message_up() {
  MESSAGE_PID=
  for child in $(e2e_children "$GAME_PID"); do
    [ "$(cat "/proc/$child/comm" 2>/dev/null)" = xmessage ] && MESSAGE_PID=$child
  done
  if [ -z "$MESSAGE_PID" ]; then
    e2e__check_running
    return 1
  fi
  MESSAGE_WIN=$(xwininfo -root -children 2>/dev/null |
    awk '/\("xmessage" "Xmessage"\)/ { print $1; exit }')
  [ -n "$MESSAGE_WIN" ] && xwininfo -id "$MESSAGE_WIN" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# e2e_wait_message: waits for the game's message box; sets MESSAGE_TEXT (the
# text it shows, trailing blank lines dropped), MESSAGE_PID and MESSAGE_WIN.
e2e_wait_message() {
  e2e_wait "$E2E_LIMIT" "the game's message box" e2e__message_up
  sep=$(printf '\036')
  args=$(tr '\0' '\036' <"/proc/$MESSAGE_PID/cmdline")
  args=${args%"$sep"}
  MESSAGE_TEXT=${args##*"$sep"}
  MESSAGE_TEXT=$(printf '%s' "$MESSAGE_TEXT" | sed -e 's/[[:space:]]*$//')
}

# e2e_answer_message: presses Return in the message box, as its OK button's
# default, and waits for the box to go.
e2e_answer_message() {
  e2e_key Return "$MESSAGE_WIN"
  e2e_wait 30 "the message box to close" e2e__message_gone
}

# The window goes too: the server may drop it a while after the process, and
# the next box must not be taken for it.
e2e__message_gone() {
  { ! kill -0 "$MESSAGE_PID" 2>/dev/null || [ "$(cut -d' ' -f3 "/proc/$MESSAGE_PID/stat" 2>/dev/null)" = Z ]; } &&
    ! xwininfo -id "$MESSAGE_WIN" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# e2e_message_case WHAT HOME FOLDER EXE MATCH TEXT: the message box shows TEXT (exactly,
# or as a part with MATCH "part") and the game ends with status 1 after it.
e2e_message_case() {
  e2e_start_game "$2" "$3" "$4"
  e2e_wait_message
  # The library waits for the box to be answered before main goes on.
  e2e_game_ended && e2e_fail "$1: the game ended before its message box was answered"
  case $5 in
    exact) [ "$MESSAGE_TEXT" = "$6" ] ;;
    part) case $MESSAGE_TEXT in *"$6"*) true ;; *) false ;; esac ;;
  esac || e2e_fail "$1: the message box reads \"$MESSAGE_TEXT\", expected $5 \"$6\""
  e2e_answer_message
  e2e_wait_exit
  [ "$GAME_STATUS" = 1 ] || e2e_fail "$1: the game ended with status $GAME_STATUS, not 1"
  e2e_log "$1: \"$MESSAGE_TEXT\", status 1"
}

# --- the sound the game plays ----------------------------------------------------

E2E_RATE=44100       # the library's ALSA output: unsigned 16-bit stereo at this rate
E2E_GAP=11025        # a quarter second of silence parts two sounds
E2E_SOUND_SLACK=5    # per cent a captured sound may outlast its play

# e2e_bursts: reads $CAPTURE into $T/bursts.txt, one "START END LEFTPEAK
# RIGHTPEAK" line a sound; sets BURSTS (how many) and BURSTS_OPEN (1 while the
# last one may still go on).
e2e_bursts() {
  "$REFPIC" bursts "$CAPTURE" "$E2E_GAP" >"$T/bursts.txt" 2>"$T/refpic.err" ||
    e2e_fail "cannot read the sound capture $CAPTURE: $(cat "$T/refpic.err")"
  BURSTS=$(grep -vc '^total' "$T/bursts.txt")
  total=$(awk '/^total/ { print $2 }' "$T/bursts.txt")
  last_end=$(awk '!/^total/ { e = $2 } END { print e + 0 }' "$T/bursts.txt")
  BURSTS_OPEN=0
  [ "$BURSTS" -gt 0 ] && [ $((last_end + E2E_GAP)) -ge "$total" ] && BURSTS_OPEN=1
  return 0
}

# e2e__bursts_settled N: the capture holds N sounds and the last has ended.
e2e__bursts_settled() {
  e2e_bursts
  [ "$BURSTS" -gt "$1" ] && e2e_fail "the capture holds $BURSTS sounds where $1 were played: $(cat "$T/bursts.txt")"
  [ "$BURSTS" -eq "$1" ] && [ "$BURSTS_OPEN" = 0 ]
}

if [ -n "${VELDRAK_WINE:-}" ]; then
  # shellcheck source=../wine/wine.sh
  . "$VELDRAK_WINE"
fi
