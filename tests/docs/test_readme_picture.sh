#!/bin/sh
# The README's picture is the play screenshot the build draws, kept small:
# the same pixels, however the PNG is packed. When the game's art changes,
# refresh it with
#   pngtopnm build/screenshots/play.png | pnmtopng -compression 9 >docs/play.png
set -eu
committed=$1
drawn=$2
a=$(mktemp) b=$(mktemp)
trap 'rm -f "$a" "$b"' EXIT
pngtopnm "$committed" >"$a"
pngtopnm "$drawn" >"$b"
if ! cmp -s "$a" "$b"; then
  echo "$committed differs from the play screenshot the build draws ($drawn)." >&2
  echo "Refresh it: pngtopnm $drawn | pnmtopng -compression 9 >$committed" >&2
  exit 1
fi
echo "$committed shows what the build draws"
