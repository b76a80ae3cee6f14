#!/bin/sh
# The Windows release as a player gets it: a 64-bit GUI program, stripped, that
# needs no DLL but the system's own, carrying the generator's icon at five
# sizes, its manifest and its version information as resources, beside the
# very data files of the native build, with the README and the licence; and
# the zip holds exactly that folder, the same bytes when made again.
#   sh tests/wine/test_exe.sh DIST/veldrak/veldrak.exe
#   (VELDRAK_NATIVE_BUILD: the native build; VELDRAK_WINDOWS_BUILD: the cross build)
set -eu
EXE=$1
DIST=$(cd "$(dirname "$EXE")" && pwd)
NATIVE=${VELDRAK_NATIVE_BUILD:?the native build folder}
WINBUILD=${VELDRAK_WINDOWS_BUILD:?the cross build folder}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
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

# Stripped: the C runtime's debug information was half the program.
"$OBJDUMP" -h "$EXE" >"$T/sections"
! grep -q '[[:space:]]\.debug_' "$T/sections" ||
  fail "debug sections left: $(grep -o '\.debug_[a-z_]*' "$T/sections" | tr '\n' ' ')"
"$OBJDUMP" -f "$EXE" >"$T/flags"
! grep -q 'HAS_SYMS' "$T/flags" && grep -q '^[[:space:]]*symbols stripped' "$T/headers" ||
  fail "a symbol table is left: $(grep flags "$T/flags")"
echo "exe: stripped, $(wc -c <"$EXE") bytes"

# The icon: one group, the window's by its name, of the generator's pictures
# at 16, 24, 32, 48 and 256 pixels (the largest a PNG, as Windows reads it).
wrestool -l "$EXE" >"$T/resources"
[ "$(grep -c 'type=group_icon' "$T/resources")" = 1 ] || fail "not one icon group: $(cat "$T/resources")"
grep -q -- "--name='ALLEGRO_ICON' .*type=group_icon" "$T/resources" ||
  fail "the icon group is not named allegro_icon, where the library looks: $(cat "$T/resources")"
wrestool -x --type=group_icon -o "$T/icon.ico" "$EXE"
icotool -l "$T/icon.ico" | sed 's/ --index=[0-9]*//' >"$T/icons"
for size in 16 24 32 48 256; do
  echo "--icon --width=$size --height=$size --bit-depth=32 --palette-size=0"
done >"$T/icons.want"
cmp -s "$T/icons" "$T/icons.want" ||
  fail "the icon's pictures are not 16, 24, 32, 48 and 256 pixels at 32 bits: $(cat "$T/icons")"
[ "$(grep -c '\[type=icon ' "$T/resources")" = 5 ] || fail "not five icon pictures: $(cat "$T/resources")"
# wrestool pads the file it rebuilds from the group; before that, the bytes
# are the generated .ico's.
head -c "$(wc -c <"$NATIVE/art/veldrak.ico")" "$T/icon.ico" | cmp -s - "$NATIVE/art/veldrak.ico" ||
  fail "the icon resource is not the generator's veldrak.ico"
wrestool -x --raw --type=icon --name=5 "$EXE" | head -c 8 | od -An -tx1 | grep -q '89 50 4e 47 0d 0a 1a 0a' ||
  fail "the 256-pixel picture is not a PNG"
echo "exe: carries the generator's icon at 16, 24, 32, 48 and 256 pixels"

# The version information Explorer shows, read back as resource source.
x86_64-w64-mingw32-windres -i "$EXE" -O rc -o "$T/resources.rc" 2>"$T/windres.err" ||
  fail "windres cannot read the resources: $(cat "$T/windres.err")"
project_version=$(sed -n 's/^project(Veldrak VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
version=$(echo "$project_version.0.0.0" | cut -d. -f1-4)
commas=$(echo "$version" | sed 's/\./, /g')
copyright=$(grep -m1 '^Copyright ' "$ROOT/LICENSE")
[ -n "$project_version" ] && [ -n "$copyright" ] || fail "no version in CMakeLists.txt or no copyright in LICENSE"
for line in "FILEVERSION $commas" "PRODUCTVERSION $commas" "FILETYPE 0x1" \
  "VALUE \"ProductName\", \"Veldrak\"" "VALUE \"FileVersion\", \"$version\"" \
  "VALUE \"ProductVersion\", \"$version\"" "VALUE \"LegalCopyright\", \"$copyright\"" \
  "VALUE \"CompanyName\", \"The Veldrak developers\"" "VALUE \"OriginalFilename\", \"veldrak.exe\"" \
  "VALUE \"FileDescription\", \"Veldrak, a lightning arcade game\"" "VALUE \"Translation\", 0x409, 1200"; do
  grep -q -x -F "$line" "$T/resources.rc" || sed 's/^[[:space:]]*//' "$T/resources.rc" | grep -q -x -F "$line" ||
    fail "the version information lacks '$line': $(sed -n '/Type: version/,/^END/p' "$T/resources.rc")"
done
echo "exe: version $version of Veldrak, $copyright"

# The manifest, resource 1 of type 24: as the invoker, aware of the display's
# scale and of long paths, for Windows 7 to 11.
grep -q -- "--type=24 --name=1 " "$T/resources" || fail "no manifest as resource 1 of type 24: $(cat "$T/resources")"
[ "$(grep -c -- '--type=24 ' "$T/resources")" = 1 ] || fail "more than one manifest: $(cat "$T/resources")"
wrestool -x --raw --type=24 --name=1 -o "$T/manifest.xml" "$EXE"
xmllint --noout "$T/manifest.xml" 2>"$T/xmllint.err" || fail "the manifest is not well-formed XML: $(cat "$T/xmllint.err")"
for want in 'requestedExecutionLevel level="asInvoker"' \
  '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true</dpiAware>' \
  '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">system</dpiAwareness>' \
  '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>' \
  "version=\"$version\"" \
  'supportedOS Id="{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"' 'supportedOS Id="{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"' \
  'supportedOS Id="{1f676c76-80e1-4239-95bb-83d0f6d0da78}"' 'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"'; do
  grep -q -F "$want" "$T/manifest.xml" || fail "the manifest lacks $want"
done
echo "exe: its manifest runs it as the invoker, aware of the display's scale and of long paths, on Windows 7 to 11"

for f in veldrak.dat veldrak.wav; do
  cmp -s "$DIST/$f" "$NATIVE/$f" || fail "$f differs from the native build's ($NATIVE/$f)"
done
echo "exe: veldrak.dat and veldrak.wav are the native build's bytes"

grep -q 'veldrak.exe' "$DIST/README.txt" && grep -q 'Licence' "$DIST/README.txt" &&
  grep -q 'Allegro is gift-ware' "$DIST/README.txt" || fail "README.txt lacks how to start, or the licence"
for want in "MIT licence: $copyright" "LICENSE.txt" "Escape ends a game" "Quit on the main menu" \
  "close button" "Windows protected your PC" "More info, then Run anyway"; do
  tr -d '\r' <"$DIST/README.txt" | tr '\n' ' ' | sed 's/  */ /g' | grep -q -F "$want" ||
    fail "README.txt does not say '$want'"
done
tr -d '\r' <"$DIST/LICENSE.txt" | cmp -s - "$ROOT/LICENSE" || fail "LICENSE.txt is not the project's LICENSE"
for f in README.txt LICENSE.txt NOTICES.txt; do
  [ "$(tr -cd '\r' <"$DIST/$f" | wc -c)" = "$(tr -cd '\n' <"$DIST/$f" | wc -l)" ] ||
    fail "$f does not end every line with CR LF"
done
echo "exe: README.txt tells how to start, leave and trust it, and the licence, in LICENSE.txt beside it"

# The zip, named by the release's version: the folder veldrak/ with the six
# files, each the same as above.
ZIP=$(cd "$DIST/.." && pwd)/veldrak-$project_version-windows-x86_64.zip
[ -f "$ZIP" ] || fail "no $(basename "$ZIP") beside the folder: $(ls "$DIST/..")"
FILES="LICENSE.txt NOTICES.txt README.txt veldrak.dat veldrak.exe veldrak.wav"
mkdir "$T/unzip"
(cd "$T/unzip" && cmake -E tar xf "$ZIP")
[ "$(cd "$T/unzip" && find . | LC_ALL=C sort | tr '\n' ' ')" = ". ./veldrak $(for f in $FILES; do printf './veldrak/%s ' "$f"; done)" ] ||
  fail "the zip holds $(cd "$T/unzip" && find . | tr '\n' ' ')"
for f in $FILES; do
  cmp -s "$T/unzip/veldrak/$f" "$DIST/$f" || fail "$f in $(basename "$ZIP") differs from the folder's"
done
echo "exe: $(basename "$ZIP") holds veldrak/ with the same six files"

# Reproducible: the folder first, its files in name order, every entry dated
# the release's one date, fixed modes, no extra fields (which would carry the
# build's access and change times).
EPOCH=$(cat "$WINBUILD/platform/windows/zip-epoch")
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  [ "$EPOCH" = "$SOURCE_DATE_EPOCH" ] || fail "the zip is dated $EPOCH, not SOURCE_DATE_EPOCH ($SOURCE_DATE_EPOCH)"
elif commit=$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null); then
  [ "$EPOCH" = "$commit" ] || fail "the zip is dated $EPOCH, not the last commit's date $commit (build it again)"
fi
when=$(TZ=UTC0 date -d "@$((EPOCH + EPOCH % 2))" +%Y%m%d.%H%M%S)
TZ=UTC0 zipinfo -T "$ZIP" veldrak/ $(for f in $FILES; do echo "veldrak/$f"; done) >"$T/listing" ||
  fail "zipinfo cannot list $ZIP"
awk '{ print $1, $7, $8 }' "$T/listing" >"$T/entries"
{
  echo "drwxr-xr-x $when veldrak/"
  for f in $FILES; do
    case $f in *.exe) echo "-rwxr-xr-x $when veldrak/$f" ;; *) echo "-rw-r--r-- $when veldrak/$f" ;; esac
  done
} >"$T/entries.want"
cmp -s "$T/entries" "$T/entries.want" ||
  fail "the zip's entries (mode, date, name) are not the fixed ones: $(diff "$T/entries.want" "$T/entries" | tr '\n' ' ')"
zipinfo -v "$ZIP" | grep 'length of extra field' | grep -v ' 0 bytes$' >"$T/extra" &&
  fail "entries with extra fields: $(tr '\n' ' ' <"$T/extra")"
# Zipped again from copies made afresh: other times, other modes, made in
# another order in another folder.
mkdir -p "$T/again/veldrak"
for f in $(echo "$FILES" | tr ' ' '\n' | LC_ALL=C sort -r); do
  cp "$DIST/$f" "$T/again/veldrak/$f"
  chmod 0600 "$T/again/veldrak/$f"
  touch -d '2001-02-03 04:05:06' "$T/again/veldrak/$f"
done
(cd "$T/again" && umask 077 && sh "$ROOT/scripts/zip-folder" "$EPOCH" "$T/again.zip" veldrak)
cmp -s "$T/again.zip" "$ZIP" || fail "zipped again, $(basename "$ZIP") has other bytes: $(cmp "$T/again.zip" "$ZIP")"
echo "exe: $(basename "$ZIP") is the same bytes when zipped again (entries dated $(TZ=UTC0 date -d "@$EPOCH"))"
