#!/bin/sh
# NOTICES.txt beside veldrak.exe names the licence of every runtime object the
# linker put into the program (notices.py, from the cross build's linker map).
set -eu
DIST=$(cd "$(dirname "$1")" && pwd)
WINBUILD=${VELDRAK_WINDOWS_BUILD:?the cross build folder}
exec python3 "$(dirname "$0")/notices.py" "$WINBUILD/veldrak.map" "$DIST/NOTICES.txt" "$DIST/README.txt"
