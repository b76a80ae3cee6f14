#!/bin/sh
# Under wine, start-up failures reach the player in a Windows message box, and
# the program ends with status 1 once it is answered: sound that cannot start
# because there is no sound device at all (with or without the assets, since
# nothing is read before the sound starts); a file in neither the working
# folder nor the program's, whose message names both and says what to do, in
# their own letters and cut short safely when they are long, the program
# named as it was renamed, its folder compared without regard to case and
# named as a drive's root; a damaged file, and one that cannot be read (a
# folder for a file, no right to read it), named with its folder; and an
# unreadable copy in the working folder said, while the game starts with the
# good one beside the program.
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
  "Cannot read veldrak.dat: Is a directory. The file is in $(dos "$T/folder-dat")."

# A copy renamed by the player (a second download, say) is named as it is called.
mkdir -p "$T/renamed"
cp "$EXE" "$T/renamed/Veldrak (2).exe"
E2E_CLASS="veldrak (2).exe"
e2e_message_case "a renamed program" "$T/home" "$T/renamed" "$T/renamed/Veldrak (2).exe" exact \
  "Cannot read veldrak.wav: $MISSING $(dos "$T/renamed"), the folder of Veldrak (2).exe. Unzip the release again, so that veldrak.dat and veldrak.wav sit beside Veldrak (2).exe."
E2E_CLASS=veldrak.exe

# A shortcut's "Start in" typed in other letters names the program's own
# folder: one folder, said once. (start sets the working folder as it is
# typed; wine finds the folder whatever the case.)
E2E_LAUNCH="$E2E_WINE start /d $(dos "$T")\\EMPTY /wait"
e2e_message_case "the working folder in other letters" "$T/home" "$T/elsewhere" \
  "$(dos "$T/empty")\\veldrak.exe" exact \
  "Cannot read veldrak.wav: $MISSING $(dos "$T/empty"), the folder of veldrak.exe. $ADVICE"
E2E_LAUNCH=$E2E_WINE

# The program at a drive's root, E:\veldrak.exe: its folder is E:\, not E:
# (which names whatever folder is current on that drive).
DRIVE=$WINEPREFIX/dosdevices/e:
[ ! -e "$DRIVE" ] || e2e_fail "the wine prefix has a drive E: already"
mkdir -p "$T/drive"
cp "$EXE" "$T/drive/"
ln -s "$T/drive" "$DRIVE"
e2e_message_case "the program at a drive's root" "$T/home" "$T/elsewhere" 'E:\veldrak.exe' exact \
  "Cannot read veldrak.wav: $MISSING $(dos "$T/elsewhere") and in E:\\, the folder of veldrak.exe. $ADVICE"
rm "$DRIVE"

# No right to read a file. Root reads every file whatever its mode: without
# these two powers the game and the wine server it starts, which opens the
# files, read as the owner would. A fresh server, so that none that has them
# opens the files.
e2e_platform_cleanup
[ "$(id -u)" != 0 ] || E2E_LAUNCH="setpriv --bounding-set -dac_override,-dac_read_search $E2E_WINE"
mkdir -p "$T/locked" "$T/locked-here"
cp "$EXE" "$DAT" "$WAV" "$T/locked/"
cp "$DAT" "$T/locked-here/"
chmod 0 "$T/locked/veldrak.dat" "$T/locked-here/veldrak.dat"
e2e_message_case "veldrak.dat with no right to read it" "$T/home" "$T/locked" "$T/locked/veldrak.exe" exact \
  "Cannot read veldrak.dat: Permission denied. The file is in $(dos "$T/locked")."
# One in the working folder does not hide the good one beside the program:
# the player is told, and the game starts with that one.
e2e_start_game "$T/home" "$T/locked-here" "$T/assets/veldrak.exe"
e2e_wait_message
[ "$MESSAGE_TEXT" = "Cannot read veldrak.dat: Permission denied. The file is in $(dos "$T/locked-here"). The game uses the copy in $(dos "$T/assets"), the folder of veldrak.exe." ] ||
  e2e_fail "an unreadable copy in the working folder: the message box reads \"$MESSAGE_TEXT\""
e2e_answer_message
e2e_ref mainmenu mainmenu
e2e_find_window
e2e_wait_shows mainmenu
e2e_stop_game
e2e_log "an unreadable copy in the working folder: \"$MESSAGE_TEXT\", then the main menu"
e2e_platform_cleanup
E2E_LAUNCH=$E2E_WINE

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
