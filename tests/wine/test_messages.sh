#!/bin/sh
# Under wine, start-up failures reach the player in a Windows message box, and
# the program ends with status 1 once it is answered: sound that cannot start
# because there is no sound device at all (with or without the assets, since
# nothing is read before the sound starts); a file in neither the working
# folder nor the program's, whose message names both and says what to do, in
# their own letters and cut short safely when they are long; a damaged file,
# named with its folder; and a folder for a file.
. "$(dirname "$0")/../e2e/lib.sh"

e2e_begin messages "$1"
e2e_start_x
e2e_message_trace
e2e_mute_home "$T/mute"
e2e_sound_home "$T/home"
mkdir -p "$T/assets" "$T/empty" "$T/no-dat" "$T/elsewhere" "$T/folder-dat/veldrak.dat" \
  "$T/bad-wav" "$T/bad-dat-here"
cp "$EXE" "$DAT" "$WAV" "$T/assets/"
cp "$EXE" "$T/empty/"
cp "$EXE" "$WAV" "$T/no-dat/"
cp "$EXE" "$WAV" "$T/folder-dat/"
cp "$EXE" "$DAT" "$T/bad-wav/"
echo "hello, not a sound" >"$T/bad-wav/veldrak.wav"
echo "hello, not a datafile" >"$T/bad-dat-here/veldrak.dat"
# Greek and Cyrillic letters are in no code page beside Latin ones.
OTHER="$T/Jeux d'été – Παιχνίδια/Игры"
mkdir -p "$OTHER" "$T/Άλλος φάκελος ñ"
cp "$EXE" "$OTHER/"
# The folders as the game sees them: wine's drive Z: is the root.
dos() { printf 'Z:%s' "$1" | tr / '\\'; }
ADVICE="Unzip the release again, so that veldrak.dat and veldrak.wav sit beside veldrak.exe."
REPLACE="Unzip the release again to replace it."
MISSING="No such file or directory. The game looked for it in"

e2e_message_case "no sound device, assets present" "$T/mute" "$T/assets" "$T/assets/veldrak.exe" \
  exact "Error initializing sound system"
e2e_message_case "no sound device, no assets" "$T/mute" "$T/empty" "$T/empty/veldrak.exe" \
  exact "Error initializing sound system"
e2e_message_case "veldrak.dat missing" "$T/home" "$T/no-dat" "$T/no-dat/veldrak.exe" exact \
  "Cannot read veldrak.dat: $MISSING $(dos "$T/no-dat"), the folder of veldrak.exe. $ADVICE"
e2e_message_case "the program alone, started from another folder" "$T/home" "$T/elsewhere" \
  "$T/empty/veldrak.exe" exact \
  "Cannot read veldrak.wav: $MISSING $(dos "$T/elsewhere") and in $(dos "$T/empty"), the folder of veldrak.exe. $ADVICE"
e2e_message_case "folders of spaces and other letters" "$T/home" "$T/Άλλος φάκελος ñ" \
  "$OTHER/veldrak.exe" exact \
  "Cannot read veldrak.wav: $MISSING $(dos "$T/Άλλος φάκελος ñ") and in $(dos "$OTHER"), the folder of veldrak.exe. $ADVICE"
e2e_message_case "a damaged file beside the program" "$T/home" "$T/elsewhere" "$T/bad-wav/veldrak.exe" exact \
  "veldrak.wav is damaged: it is not a RIFF WAVE file. The file is in $(dos "$T/bad-wav"). $REPLACE"
# The working folder comes first for each file: its damaged datafile counts
# though a good one sits beside the program, which still gives the wave.
e2e_message_case "a damaged file in the working folder" "$T/home" "$T/bad-dat-here" \
  "$T/assets/veldrak.exe" part "veldrak.dat is damaged: "
case $MESSAGE_TEXT in
  *". The file is in $(dos "$T/bad-dat-here"). $REPLACE") ;;
  *) e2e_fail "the damaged datafile in the working folder is not named with it: \"$MESSAGE_TEXT\"" ;;
esac
e2e_message_case "veldrak.dat a folder" "$T/home" "$T/folder-dat" "$T/folder-dat/veldrak.exe" exact \
  "Cannot read veldrak.dat: Is a directory."

# Folders too long for the message: each keeps its start and its end, cut at
# whole letters, and the advice is still there, within the message's 600 bytes.
LONG=$T
LONG_HERE=$T
for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14; do
  LONG=$LONG/Παιχνίδια-$i
  LONG_HERE=$LONG_HERE/Здесь-$i
done
mkdir -p "$LONG" "$LONG_HERE"
cp "$EXE" "$LONG/"
e2e_message_case "long folders" "$T/home" "$LONG_HERE" "$LONG/veldrak.exe" part "$ADVICE"
# The library shows a letter cut short as "^".
case $MESSAGE_TEXT in *"^"* | *"�"*) e2e_fail "long folders: a letter cut short in \"$MESSAGE_TEXT\"" ;; esac
bytes=$(printf '%s' "$MESSAGE_TEXT" | wc -c)
[ "$bytes" -le 599 ] || e2e_fail "long folders: a message of $bytes bytes"
case $MESSAGE_TEXT in
  "Cannot read veldrak.wav: $MISSING $(dos "$T/Здесь-1/Здесь-2/")"*...*"\\Здесь-13\\Здесь-14 and in $(dos "$T/Παιχνίδια-1/Παιχνίδια-2/")"*...*"\\Παιχνίδια-13\\Παιχνίδια-14, the folder of veldrak.exe. $ADVICE") ;;
  *) e2e_fail "long folders: not both folders' starts and ends: \"$MESSAGE_TEXT\"" ;;
esac
