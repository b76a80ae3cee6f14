#!/bin/sh
# Under wine, start-up failures reach the player in a Windows message box, and
# the program ends with status 1 once it is answered: sound that cannot start
# because there is no sound device at all (with or without the assets, since
# nothing is read before the sound starts), a missing asset file, a start from
# another folder than the game's (as from a shortcut whose "Start in" is
# wrong), whose message names the folder looked in, and a folder for a file.
. "$(dirname "$0")/../e2e/lib.sh"

e2e_begin messages "$1"
e2e_start_x
e2e_message_trace
e2e_mute_home "$T/mute"
e2e_sound_home "$T/home"
mkdir -p "$T/assets" "$T/empty" "$T/no-dat" "$T/elsewhere" "$T/folder-dat/veldrak.dat"
cp "$EXE" "$DAT" "$WAV" "$T/assets/"
cp "$EXE" "$T/empty/"
cp "$EXE" "$WAV" "$T/no-dat/"
cp "$EXE" "$WAV" "$T/folder-dat/"
# The folders as the game sees them: wine's drive Z: is the root.
dos() { printf 'Z:%s' "$1" | tr / '\\'; }
BESIDE="veldrak.dat and veldrak.wav must sit beside veldrak.exe in an unzipped folder."

e2e_message_case "no sound device, assets present" "$T/mute" "$T/assets" "$T/assets/veldrak.exe" \
  exact "Error initializing sound system"
e2e_message_case "no sound device, no assets" "$T/mute" "$T/empty" "$T/empty/veldrak.exe" \
  exact "Error initializing sound system"
e2e_message_case "veldrak.dat missing" "$T/home" "$T/no-dat" "$T/no-dat/veldrak.exe" exact \
  "Cannot read veldrak.dat: No such file or directory. The game looked for it in $(dos "$T/no-dat"). $BESIDE"
e2e_message_case "started from another folder" "$T/home" "$T/elsewhere" "$T/assets/veldrak.exe" exact \
  "Cannot read veldrak.wav: No such file or directory. The game looked for it in $(dos "$T/elsewhere"). $BESIDE"
e2e_message_case "veldrak.dat a folder" "$T/home" "$T/folder-dat" "$T/folder-dat/veldrak.exe" exact \
  "Cannot read veldrak.dat: Is a directory."
