#!/bin/sh
# The Windows release as a player gets it: a 64-bit GUI program that needs no
# DLL but the system's own, carrying one 32 x 32 icon of 32-bit colour as its
# resource, beside the very data files of the native build, with the README;
# and the zip holds exactly that folder.
#   sh tests/wine/test_exe.sh DIST/veldrak/veldrak.exe   (VELDRAK_NATIVE_BUILD: the native build)
set -eu
EXE=$1
DIST=$(cd "$(dirname "$EXE")" && pwd)
NATIVE=${VELDRAK_NATIVE_BUILD:?the native build folder}
T=$(mktemp -d "${TMPDIR:-/tmp}/veldrak-exe.XXXXXX")
trap 'rm -rf "$T"' EXIT
fail() { echo "exe: FAIL: $*" >&2; exit 1; }
OBJDUMP=x86_64-w64-mingw32-objdump

"$OBJDUMP" -p "$EXE" >"$T/headers" || fail "objdump cannot read $EXE"
grep -q '^Magic[[:space:]]*020b' "$T/headers" || fail "not a 64-bit (PE32+) program"
grep -q 'file format pei-x86-64' "$T/headers" || fail "not an x86-64 program"
grep -q '^Subsystem[[:space:]]*00000002[[:space:]]*(Windows GUI)' "$T/headers" ||
  fail "not a GUI program: $(grep '^Subsystem' "$T/headers")"
echo "exe: a 64-bit Windows GUI program"

# Every DLL it names must come with every Windows.
sed -n 's/^[[:space:]]*DLL Name: //p' "$T/headers" | tr 'A-Z' 'a-z' | sort -u >"$T/dlls"
[ -s "$T/dlls" ] || fail "no imported DLL found in the headers"
for dll in $(cat "$T/dlls"); do
  case $dll in
    kernel32.dll | user32.dll | gdi32.dll | ole32.dll | winmm.dll | ddraw.dll | dsound.dll | \
      dinput.dll | msvcrt.dll | comdlg32.dll | advapi32.dll | shell32.dll) ;;
    *) fail "imports $dll, which Windows does not bring (all: $(tr '\n' ' ' <"$T/dlls"))" ;;
  esac
done
echo "exe: imports only system DLLs: $(tr '\n' ' ' <"$T/dlls")"

# The icon: one group of one 32 x 32 picture at 32 bits, the generator's own.
wrestool -l "$EXE" >"$T/resources"
[ "$(grep -c 'type=group_icon' "$T/resources")" = 1 ] || fail "not one icon group: $(cat "$T/resources")"
[ "$(grep -c '\[type=icon ' "$T/resources")" = 1 ] || fail "not one icon picture: $(cat "$T/resources")"
wrestool -x --type=group_icon -o "$T/icon.ico" "$EXE"
icotool -l "$T/icon.ico" >"$T/icons"
[ "$(wc -l <"$T/icons")" = 1 ] && grep -q -- '--width=32 --height=32 --bit-depth=32' "$T/icons" ||
  fail "the icon is not one 32 x 32 picture at 32 bits: $(cat "$T/icons")"
# The picture's bytes are those after the generated .ico's 22-byte header.
wrestool -x --raw --type=icon -o "$T/icon.raw" "$EXE"
tail -c +23 "$NATIVE/art/veldrak.ico" >"$T/native-icon.raw"
cmp -s "$T/icon.raw" "$T/native-icon.raw" || fail "the icon resource is not the generator's picture"
echo "exe: carries the generator's 32 x 32 icon at 32 bits"

for f in veldrak.dat veldrak.wav; do
  cmp -s "$DIST/$f" "$NATIVE/$f" || fail "$f differs from the native build's ($NATIVE/$f)"
done
echo "exe: veldrak.dat and veldrak.wav are the native build's bytes"

grep -q 'veldrak.exe' "$DIST/README.txt" && grep -q 'Licence' "$DIST/README.txt" &&
  grep -q 'Allegro is gift-ware' "$DIST/README.txt" || fail "README.txt lacks how to start, or the licence"
[ "$(tr -cd '\r' <"$DIST/README.txt" | wc -c)" = "$(tr -cd '\n' <"$DIST/README.txt" | wc -l)" ] ||
  fail "README.txt does not end every line with CR LF"
echo "exe: README.txt tells how to start and gives the licence"

# The zip: the folder veldrak/ with the four files, each the same as above.
ZIP=$(ls "$DIST"/../veldrak-*-windows-x86_64.zip)
(cd "$T" && cmake -E tar xf "$ZIP")
[ "$(cd "$T/veldrak" && ls | tr '\n' ' ')" = "README.txt veldrak.dat veldrak.exe veldrak.wav " ] ||
  fail "the zip holds $(cd "$T" && find . -path ./headers -prune -o -print | tr '\n' ' ')"
for f in README.txt veldrak.dat veldrak.exe veldrak.wav; do
  cmp -s "$T/veldrak/$f" "$DIST/$f" || fail "$f in $(basename "$ZIP") differs from the folder's"
done
echo "exe: $(basename "$ZIP") holds veldrak/ with the same four files"
