#!/bin/sh
# The packaged game shows its failure messages in a window: the package
# depends on what shows the library's message box (xmessage), and the unpacked
# game, started with veldrak.dat missing and no program on its PATH but those
# of the packages it depends on, shows its message in a window.
#
#   sh test_message.sh PACKAGE.deb BUILD_DIR
# BUILD_DIR is the plain build, for the end-to-end helpers.
[ $# -ge 2 ] || { echo "usage: $0 PACKAGE.deb BUILD_DIR" >&2; exit 2; }
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
. "$(dirname "$0")/../e2e/lib.sh"
e2e_begin package_message "$2/veldrak"
trap 'status=$?; (exit $status); e2e_cleanup' EXIT

# The library runs xmessage from the PATH; the package that gives it here
# must be one the game depends on.
xmessage=$(command -v xmessage) || e2e_fail "no xmessage on this machine to find its package by"
provider=$(dpkg-query -S "$(readlink -f "$xmessage")" 2>/dev/null | sed -n '1s/:.*//p')
[ -n "$provider" ] || e2e_fail "no package owns $xmessage"
depends=$(dpkg-deb -f "$deb" Depends)
# Every package of the line, alternatives too, without versions or architectures.
echo "$depends" | tr ',|' '\n\n' | sed 's/^ *//; s/[ :(].*//' | sort -u >"$T/depends"
grep -qxF "$provider" "$T/depends" ||
  e2e_fail "Depends does not name $provider, which gives xmessage: $depends"
e2e_log "Depends names $provider, which gives xmessage"

# Only the programs of the packages the game depends on.
mkdir "$T/bin"
while read -r pkg; do
  dpkg-query -L "$pkg" 2>/dev/null | grep -E '^(/usr)?/s?bin/[^/]+$' | while read -r f; do
    [ -f "$f" ] && [ -x "$f" ] && ln -sf "$f" "$T/bin/$(basename "$f")"
  done
done <"$T/depends"
e2e_log "the game's PATH holds $(ls "$T/bin" | wc -l) programs of its dependencies"

e2e_start_x
e2e_sound_home "$T/home"
dpkg-deb -x "$deb" "$T/root" || e2e_fail "dpkg-deb cannot unpack $deb"
mkdir "$T/no-dat"
cp "$T/root/usr/share/games/veldrak/veldrak.wav" "$T/no-dat/"
E2E_LAUNCH="env PATH=$T/bin"
e2e_message_case "packaged, veldrak.dat missing" "$T/home" "$T/no-dat" \
  "$T/root/usr/lib/games/veldrak/veldrak" part "Cannot read veldrak.dat: No such file or directory"
