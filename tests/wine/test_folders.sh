#!/bin/sh
# The Windows game starts whatever folder it is started in, as from a shortcut
# whose "Start in" is another folder: its files, not in the working folder,
# are read from beside veldrak.exe. Also where the folders' names hold spaces
# and letters that no single code page has, deeper than Windows' old limit of
# 260 letters, and where both folders and the files are read-only.
. "$(dirname "$0")/../e2e/lib.sh"

e2e_begin folders "$1"
e2e_start_x
e2e_ref mainmenu mainmenu
e2e_sound_home "$T/home"

# release FOLDER: the release's three files in FOLDER.
release() { mkdir -p "$1" && cp "$EXE" "$DAT" "$WAV" "$1/"; }

# starts CASE FOLDER EXE: started in FOLDER, the game shows its main menu.
starts() {
  e2e_start_game "$T/home" "$2" "$3"
  e2e_find_window
  e2e_wait_shows mainmenu
  e2e_stop_game
  e2e_log "$1: the main menu"
}

release "$T/game"
mkdir -p "$T/elsewhere"
starts "started from another folder" "$T/elsewhere" "$T/game/veldrak.exe"

# Greek and Cyrillic letters are in no code page beside Latin ones, so a
# name had through the code page loses them.
UNUSUAL="$T/Jeux d'été – Παιχνίδια/Игры и молнии"
release "$UNUSUAL"
mkdir -p "$T/Άλλος φάκελος ñ"
starts "folders of spaces and other letters" "$T/Άλλος φάκελος ñ" "$UNUSUAL/veldrak.exe"

# Past the 260 letters of MAX_PATH, beside the program, started there and
# elsewhere. (wine 8 starts no program in a working folder that deep: it
# says so and starts it in C:\windows, so the files come from beside the
# program both times.)
DEEP=$T
while [ "${#DEEP}" -le 300 ]; do DEEP=$DEEP/a-folder-named-at-length-to-go-deeper; done
release "$DEEP"
starts "a folder of ${#DEEP} letters, started in it" "$DEEP" "$DEEP/veldrak.exe"
starts "a folder of ${#DEEP} letters, started elsewhere" "$T/elsewhere" "$DEEP/veldrak.exe"

release "$T/locked/game"
mkdir -p "$T/locked/here"
chmod a-w "$T/locked/game"/* "$T/locked/game" "$T/locked/here"
starts "read-only folders" "$T/locked/here" "$T/locked/game/veldrak.exe"
# So that the test's folder can go.
chmod u+w "$T/locked/game" "$T/locked/here"
