# Sourced last by tests/e2e/lib.sh when VELDRAK_WINE names this file: the
# Windows build, played under wine. tests/wine/run.sh sets up the wine prefix
# (WINEPREFIX), shared by the tests of one run; each test stops the prefix's
# wine server at its end, so the next starts one on its own X display.

[ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX/drive_c" ] ||
  { echo "e2e: no wine prefix in WINEPREFIX: run the Windows tests through tests/wine/run.sh" >&2; exit 1; }

# wine names the window's X class after the program.
E2E_CLASS=veldrak.exe
E2E_WINE=${VELDRAK_WINE_LOADER:-/usr/lib/wine/wine64}
# A test may start the game otherwise (through start, say); the tools always so.
E2E_LAUNCH=$E2E_WINE

# -w waits for the server to be gone: on a busy machine a server still going
# down killed the next test's program as it ended (status 137).
e2e_platform_cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
}

# e2e_sound_home DIR: as on Linux, the default device writes what is played
# into DIR/capture.raw. wine mixes in 32-bit float at 48 kHz; a plug device
# turns that into the library's own output elsewhere, unsigned 16-bit stereo
# at $E2E_RATE, which the sound checks read.
e2e_sound_home() {
  mkdir -p "$1"
  cat >"$1/.asoundrc" <<ASOUND
pcm.!default {
  type plug
  slave {
    pcm "veldrak_capture"
    format U16_LE
    rate $E2E_RATE
    channels 2
  }
}
pcm.veldrak_capture {
  type file
  slave.pcm "null"
  file "$1/capture.raw"
  format "raw"
}
ASOUND
  CAPTURE=$1/capture.raw
}
# Through wine's ALSA output a sound came out up to about 6 % longer in the
# capture than one play on a quiet machine, and 11.5 % on one loaded to about
# three busy processes a core, beyond the silent gaps left out already; most
# likely wine writing ahead of the device and winding back, which the file
# plugin cannot take back, more the busier the machine. 15 % still tells the
# asked 700 from a slower 600 (16.7 % longer), and full speed is 30 % shorter.
E2E_SOUND_SLACK=15

# --- the message box: a Windows MessageBox ------------------------------------
# Its text is drawn by a static control, which X cannot read. That the box is
# up is seen in wine's "win" trace channel (e2e_message_trace): wine's
# MessageBox makes its dialog from a template whose last control of its own is
# the "Help" button, then sets the text control empty, the caption, and the
# text. The text itself is read from the control by a program of the cross
# build (box_text.cpp), since the trace cuts a long one short.

# e2e_message_trace: the games started from now on trace their window texts.
e2e_message_trace() { WINEDEBUG=-all,trace+win; export WINEDEBUG; }

# e2e__message_texts: the window texts this game has set since its last
# message box was made; an earlier game's box must not pass for this one's.
e2e__message_texts() {
  tail -n "+$GAME_OUT_FROM" "$T/game.out" | grep 'trace:win:set_window_text L"' |
    awk '/set_window_text L"Help"$/ { seen = 1; n = 0; next }
         seen { text[++n] = $0 }
         END { for (i = 1; i <= n; i++) print text[i] }'
}

e2e__message_up() {
  e2e__check_running
  [ "$(e2e__message_texts | wc -l)" -ge 3 ] || return 1
  MESSAGE_WIN=
  for w in $(xwininfo -root -children 2>/dev/null |
    awk -v class="\"$E2E_CLASS\")" 'index($0, class) && !/"Default IME"/ && !/ 800x320\+/ { print $1 }'); do
    info=$(xwininfo -id "$w" 2>/dev/null) || continue
    echo "$info" | grep -q 'Map State: IsViewable' || continue
    # The game's own window, put back to its first style while it ends, sits off the screen.
    echo "$info" | grep -q 'Absolute upper-left X: *-' && continue
    MESSAGE_WIN=$w
  done
  [ -n "$MESSAGE_WIN" ]
}

e2e_wait_message() {
  case ${WINEDEBUG:-} in *trace+win*) ;; *) e2e_fail "e2e_wait_message needs e2e_message_trace before the game starts" ;; esac
  e2e_wait "$E2E_LIMIT" "the game's message box" e2e__message_up
  BOX_TEXT=${VELDRAK_WINDOWS_BUILD:?the cross build folder}/tests/wine/veldrak_box_text.exe
  MESSAGE_TEXT=$("$E2E_WINE" "$BOX_TEXT" 2>/dev/null) || e2e_fail "cannot read the message box's text with $BOX_TEXT"
  MESSAGE_TEXT=$(printf '%s' "$MESSAGE_TEXT" | sed -e 's/[[:space:]]*$//')
}

e2e__message_gone() {
  e2e_game_ended || ! xwininfo -id "$MESSAGE_WIN" 2>/dev/null | grep -q 'Map State: IsViewable'
}
