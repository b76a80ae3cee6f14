#!/bin/sh
# Under wine, start-up failures reach the player in a Windows message box, and
# the program ends with status 1 once it is answered: sound that cannot start
# because there is no sound device at all (with or without the assets, since
# nothing is read before the sound starts), and a missing asset file.
. "$(dirname "$0")/../e2e/lib.sh"
e2e_begin messages "$1"
e2e_start_x
e2e_message_trace
e2e_mute_home "$T/mute"
e2e_sound_home "$T/home"
mkdir -p "$T/assets" "$T/empty" "$T/no-dat"
cp "$EXE" "$DAT" "$WAV" "$T/assets/"
cp "$EXE" "$T/empty/"
cp "$EXE" "$WAV" "$T/no-dat/"

e2e_message_case "no sound device, assets present" "$T/mute" "$T/assets" "$T/assets/veldrak.exe" \
  exact "Error initializing sound system"
e2e_message_case "no sound device, no assets" "$T/mute" "$T/empty" "$T/empty/veldrak.exe" \
  exact "Error initializing sound system"
e2e_message_case "veldrak.dat missing" "$T/home" "$T/no-dat" "$T/no-dat/veldrak.exe" part "veldrak.dat"
