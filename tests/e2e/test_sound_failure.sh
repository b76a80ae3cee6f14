#!/bin/sh
# Start-up failures reach the player in the library's message box, and the
# program ends with status 1 once the box is answered: sound that cannot start
# (whether or not the assets are there, since nothing is read before the sound
# starts), and a missing asset file, named in the message.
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

mkdir -p "$T/assets" "$T/empty" "$T/no-dat" "$T/no-wav"
cp "$DAT" "$WAV" "$T/assets/"
cp "$WAV" "$T/no-dat/"
cp "$DAT" "$T/no-wav/"

e2e_message_case "no sound, assets present" "$T/mute" "$T/assets" "$T/bin/veldrak" \
  exact "Error initializing sound system"
e2e_message_case "no sound, no assets" "$T/mute" "$T/empty" "$T/bin/veldrak" \
  exact "Error initializing sound system"
e2e_message_case "veldrak.dat missing" "$T/home" "$T/no-dat" "$EXE" part "veldrak.dat"
e2e_message_case "veldrak.wav missing" "$T/home" "$T/no-wav" "$EXE" part "veldrak.wav"
