#!/bin/sh
# Start-up failures reach the player in the library's message box, and the
# program ends with status 1 once the box is answered: sound that cannot start
# (whether or not the assets are there, since nothing is read before the sound
# starts), and an asset file that is missing or cannot be read, named in the
# message with the reason and its folder. Without xmessage the message is on
# standard error.
. "$(dirname "$0")/lib.sh"
e2e_begin sound_failure "$1"
e2e_start_x

# The library reads allegro.cfg beside the executable; a copy of the game in a
# folder of its own is held to the ALSA driver, whose default device cannot
# open. Left to autodetection, the library would fall back to no sound at all.
mkdir -p "$T/bin"
cp "$EXE" "$T/bin/veldrak"
printf '[sound]\ndigi_card = ALSA\n' >"$T/bin/allegro.cfg"
e2e_mute_home "$T/mute"
e2e_sound_home "$T/home"

mkdir -p "$T/assets" "$T/empty" "$T/no-dat" "$T/no-wav" "$T/fifo-dat" "$T/folder-wav"
cp "$DAT" "$WAV" "$T/assets/"
cp "$WAV" "$T/no-dat/"
cp "$DAT" "$T/no-wav/"
# Nothing ever writes to the FIFO: opening it to read would wait for ever.
cp "$WAV" "$T/fifo-dat/"
mkfifo "$T/fifo-dat/veldrak.dat"
cp "$DAT" "$T/folder-wav/"
mkdir "$T/folder-wav/veldrak.wav"

e2e_message_case "no sound, assets present" "$T/mute" "$T/assets" "$T/bin/veldrak" \
  exact "Error initializing sound system"
e2e_message_case "no sound, no assets" "$T/mute" "$T/empty" "$T/bin/veldrak" \
  exact "Error initializing sound system"
e2e_message_case "veldrak.dat missing" "$T/home" "$T/no-dat" "$EXE" part "veldrak.dat"
e2e_message_case "veldrak.wav missing" "$T/home" "$T/no-wav" "$EXE" \
  exact "Cannot read veldrak.wav: No such file or directory. The game looked for it in $T/no-wav."
e2e_message_case "veldrak.dat a FIFO" "$T/home" "$T/fifo-dat" "$EXE" \
  exact "Cannot read veldrak.dat: it is not a regular file. The file is in $T/fifo-dat."
e2e_message_case "veldrak.wav a folder" "$T/home" "$T/folder-wav" "$EXE" \
  exact "Cannot read veldrak.wav: Is a directory. The file is in $T/folder-wav."

# With no xmessage to show a box, the library prints the message on standard
# output; the game also writes it on standard error.
mkdir -p "$T/no-tools"
cat >"$T/bare" <<EOF
#!/bin/sh
PATH="$T/no-tools" exec "$T/bin/veldrak" 2>"$T/err"
EOF
chmod +x "$T/bare"
e2e_start_game "$T/mute" "$T/assets" "$T/bare"
e2e_wait_exit
[ "$GAME_STATUS" = 1 ] || e2e_fail "no xmessage: the game ended with status $GAME_STATUS, not 1"
grep -qx "Error initializing sound system" "$T/err" ||
  e2e_fail "no xmessage: standard error holds \"$(cat "$T/err")\", not the message"
e2e_log "no xmessage: \"Error initializing sound system\" on standard error, status 1"
