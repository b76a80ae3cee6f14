#!/bin/sh
# What the package holds, unpacked with dpkg-deb: the files at Debian's games
# paths and nothing else, a launcher that runs the program in the installed
# data folder, the icon at every size of the icon theme, dependencies found
# from the program's libraries, a machine-readable copyright file, one version
# everywhere, a man page dated by the release's day, the debug symbols of exactly
# this program in the -dbgsym package beside it, and the software centre's
# screenshots drawn from the packaged pictures.
#
#   sh test_layout.sh PACKAGE.deb BUILD_DIR
# BUILD_DIR is the plain build: its refpic draws the reference screens.
set -eu
[ $# -ge 2 ] || { echo "usage: $0 PACKAGE.deb BUILD_DIR" >&2; exit 2; }
deb=$1
build=$(cd "$2" && pwd)
shots=$(dirname "$deb")/screenshots
refpic=$build/tests/e2e/refpic
root_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/veldrak-layout.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

root=$work/root
dpkg-deb -x "$deb" "$root"

# --- the file list ---------------------------------------------------------------
app_id=org.veldrak.veldrak
sizes="16 24 32 48 64 128 256"
{
  echo usr/games/veldrak
  echo usr/lib/games/veldrak/veldrak
  echo usr/share/applications/veldrak.desktop
  echo usr/share/doc/veldrak/changelog.Debian.gz
  echo usr/share/doc/veldrak/copyright
  echo usr/share/games/veldrak/veldrak.dat
  echo usr/share/games/veldrak/veldrak.wav
  for s in $sizes; do echo "usr/share/icons/hicolor/${s}x$s/apps/veldrak.png"; done
  echo usr/share/lintian/overrides/veldrak
  echo usr/share/man/man6/veldrak.6.gz
  echo "usr/share/metainfo/$app_id.metainfo.xml"
} | LC_ALL=C sort >"$work/want.txt"
(cd "$root" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) >"$work/got.txt"
diff -u "$work/want.txt" "$work/got.txt" >"$work/list.diff" || fail "the package's files differ from the layout:
$(cat "$work/list.diff")"

for x in usr/games/veldrak usr/lib/games/veldrak/veldrak; do
  [ -x "$root/$x" ] || fail "$x is not executable"
done

# --- the launcher ----------------------------------------------------------------
launcher=$root/usr/games/veldrak
grep -qx 'cd "/usr/share/games/veldrak" || exit 1' "$launcher" ||
  fail "the launcher does not change into /usr/share/games/veldrak: $(cat "$launcher")"
grep -qx 'exec "/usr/lib/games/veldrak/veldrak" "\$@"' "$launcher" ||
  fail "the launcher does not start /usr/lib/games/veldrak/veldrak: $(cat "$launcher")"

# --- the icons -------------------------------------------------------------------
icon() { pngtopam -alphapam "$root/usr/share/icons/hicolor/$1x$1/apps/veldrak.png"; }
for s in $sizes; do
  got=$(icon "$s" 2>/dev/null | pamfile 2>/dev/null) || { fail "the ${s}x$s icon is no readable PNG"; continue; }
  case $got in
    *"$s by $s "*) ;;
    *) fail "the ${s}x$s icon is not $s by $s pixels: $got" ;;
  esac
done
# The larger sizes are whole multiples of a drawn one, every pixel a block.
for scaled in "48 24 2" "64 32 2" "128 32 4" "256 32 8"; do
  set -- $scaled
  icon "$2" | pamenlarge "$3" >"$work/enlarged.pam" 2>/dev/null
  icon "$1" >"$work/icon.pam" 2>/dev/null
  cmp -s "$work/enlarged.pam" "$work/icon.pam" || fail "the $1x$1 icon is not the $2x$2 one enlarged $3 times"
done
# The theme's 32 x 32 icon is the window's.
pngtopam -alphapam "$build/art/veldrak.png" >"$work/window-icon.pam"
icon 32 >"$work/icon.pam"
cmp -s "$work/window-icon.pam" "$work/icon.pam" || fail "the 32x32 theme icon is not the window icon"

# --- the control fields and the documents ------------------------------------------
depends=$(dpkg-deb -f "$deb" Depends)
for lib in liballegro4.4 libc6 libstdc++6; do
  echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qxF "$lib" || fail "Depends lacks $lib: $depends"
done
# dpkg-shlibdeps alone names the libraries: the source says only where they
# go, and names by hand only what shows the message box (test_message.sh).
grep -qx 'Depends: ${shlibs:Depends}, ${misc:Depends}, x11-utils' "$root_dir/debian/control" ||
  fail "debian/control names dependencies by hand: $(grep '^Depends' "$root_dir/debian/control")"

# One maintainer address, a plain placeholder until there is a real one: the
# control file's, which the changelog's entry is signed with, and nowhere else.
debversion=$(dpkg-deb -f "$deb" Version)
maintainer=$(dpkg-deb -f "$deb" Maintainer)
case $maintainer in
  *"<placeholder-"*"@"*".invalid>") ;;
  *) fail "the maintainer $maintainer is not the plainly marked placeholder" ;;
esac
signer=$(zcat "$root/usr/share/doc/veldrak/changelog.Debian.gz" | sed -n 's/^ -- \(.*>\)  .*/\1/p' | head -n 1)
[ "$signer" = "$maintainer" ] || fail "the changelog is signed by $signer, not the maintainer $maintainer"
address=${maintainer#*<}
address=${address%>}
mkdir "$work/source"
tar -xf "$(dirname "$deb")/veldrak_${debversion%-*}.orig.tar.xz" -C "$work/source" --strip-components=1
tar -xf "$(dirname "$deb")/veldrak_$debversion.debian.tar.xz" -C "$work/source"
elsewhere=$(cd "$work/source" && grep -rlF "$address" . | sed 's|^\./||' | grep -vx 'debian/control\|debian/changelog' || true)
[ -z "$elsewhere" ] || fail "the maintainer's address is set in more places of the source package:" $elsewhere

head -n 1 "$root/usr/share/doc/veldrak/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
zcat "$root/usr/share/doc/veldrak/changelog.Debian.gz" | head -n 1 | grep -q '^veldrak (' ||
  fail "the changelog is not Debian's changelog of veldrak"

# Every file is dated by the last commit, the date both builds of it share.
commit=$(date -u -d "@$(git -C "$root_dir" log -1 --format=%ct)" '+%Y-%m-%d %H:%M:%S')
dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time --utc | awk -v want="$commit" '$4 " " $5 != want' >"$work/dates.txt"
[ ! -s "$work/dates.txt" ] || fail "files in the package not dated $commit, the last commit:
$(head -n 5 "$work/dates.txt")"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
debversion=$(dpkg-deb -f "$deb" Version)
[ "$debversion" = "$version-1" ] || fail "the package's version $debversion is not the game's $version, revision 1"
arch=$(dpkg --print-architecture)
case $(basename "$deb") in
  "veldrak_${debversion}_$arch.deb") ;;
  *) fail "the package is named $(basename "$deb"), not veldrak_${debversion}_$arch.deb" ;;
esac
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
release_day=$(sed -n 's/^set(VELDRAK_RELEASE_DATE \([0-9-]*\))$/\1/p' "$root_dir/CMakeLists.txt")
release=$(grep -o '<release [^>]*>' "$metainfo" | head -n 1)
[ "$release" = "<release version=\"$version\" date=\"$release_day\">" ] ||
  fail "the software centre's newest release is $release, not $version of $release_day"
th=$(zcat "$root/usr/share/man/man6/veldrak.6.gz" | head -n 1)
[ "$th" = ".TH VELDRAK 6 \"$release_day\" \"Veldrak $version\" \"Games\"" ] ||
  fail "the man page is not of Veldrak $version, dated $release_day (the release's day): $th"

# --- the debug symbols ---------------------------------------------------------------
dbgsym=$(dirname "$deb")/veldrak-dbgsym_${debversion}_$arch.deb
if [ -f "$dbgsym" ]; then
  dpkg-deb -x "$dbgsym" "$work/dbg"
  [ "$(dpkg-deb -f "$dbgsym" Depends)" = "veldrak (= $debversion)" ] ||
    fail "the debug symbols depend on $(dpkg-deb -f "$dbgsym" Depends), not veldrak (= $debversion)"
  id=$(readelf -n "$root/usr/lib/games/veldrak/veldrak" | sed -n 's/^ *Build ID: *//p')
  symbols=$work/dbg/usr/lib/debug/.build-id/$(echo "$id" | cut -c1-2)/$(echo "$id" | cut -c3-).debug
  if [ -z "$id" ] || [ ! -f "$symbols" ]; then
    fail "the debug symbols hold no file for the program's build id ${id:-(none)}: $(cd "$work/dbg" && find . -type f)"
  else
    readelf -S "$symbols" 2>/dev/null | grep -q '\.debug_info' || fail "$symbols holds no .debug_info"
  fi
else
  fail "no debug symbol package $(basename "$dbgsym") beside the package"
fi

# --- the software centre's entry ---------------------------------------------------
grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo's project licence is not MIT"
grep -q '<launchable type="desktop-id">veldrak.desktop</launchable>' "$metainfo" ||
  fail "the metainfo does not launch veldrak.desktop"
grep -q '<content_attribute id="violence-cartoon">moderate</content_attribute>' "$metainfo" ||
  fail "the content rating does not say moderate cartoon violence"
# The screenshots the entry lists once a web folder is given are the ones the
# build drew and left for publishing.
names=$(grep -o '@VELDRAK_SCREENSHOT_URL@/[a-z]*\.png' "$root_dir/packaging/veldrak.metainfo.xml.in" | sed 's|.*/||' | tr '\n' ' ')
[ "$names" = "play.png mainmenu.png " ] || fail "the entry's screenshots are $names, not play.png and mainmenu.png"
for name in $names; do
  [ -f "$shots/$name" ] || { fail "no $shots/$name for the entry's screenshot"; continue; }
  pngtopnm "$shots/$name" >"$work/$name.ppm" 2>/dev/null || fail "$name is no readable PNG"
  case $(pamfile "$work/$name.ppm" 2>/dev/null) in
    *"800 by 320 "*) ;;
    *) fail "$name is not 800 x 320, the size the entry gives" ;;
  esac
done

# Drawn from the packaged datafile: the main menu as the window shows it, and
# the play field with the status bar's plaques and their numbers.
dat=$root/usr/share/games/veldrak/veldrak.dat
"$refpic" picture "$dat" mainmenu "$work/ref-mainmenu.ppm"
same=$("$refpic" diff "$work/mainmenu.png.ppm" "$work/ref-mainmenu.ppm" 0 0 800 320)
[ "${same%% *}" = 0 ] || fail "the main menu screenshot is not the packaged main menu: differs in $same"
"$refpic" picture "$dat" play "$work/ref-play.ppm" 1234 100
for plaque in "0 0 110 56" "690 0 110 56"; do
  same=$("$refpic" diff "$work/play.png.ppm" "$work/ref-play.ppm" $plaque)
  [ "${same%% *}" = 0 ] || fail "the play screenshot's status bar ($plaque) is not the packaged one: differs in $same"
done
busy=$("$refpic" diff "$work/play.png.ppm" "$work/ref-play.ppm" 0 56 800 264)
[ "${busy%% *}" -gt 1000 ] || fail "the play screenshot shows no more than the empty field: $busy"

[ "$failed" = 0 ] || exit 1
echo "the package holds the games layout, its icons, dependencies, documents and screenshots"
