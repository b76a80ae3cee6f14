#!/bin/sh
# Debian's own checks on what scripts/package leaves: lintian --pedantic on
# the .changes (so on the source package, the package and its debug symbols
# together), the AppStream validator on the installed tree (metainfo, its
# desktop file and icons together) and the desktop entry validator. Any error
# or warning fails, but for an older lintian's newer-standards-version. Of lintian's overrides only the ones named below pass,
# each with a comment in its overrides file; every information or pedantic
# tag left must be explained in docs/debian.md.
#
#   sh test_checks.sh PACKAGE.deb
set -eu
[ $# -ge 1 ] || { echo "usage: $0 PACKAGE.deb" >&2; exit 2; }
deb=$1
dist=$(dirname "$deb")
root_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/veldrak-checks.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

# The first upload of a package outside Debian's archive closes no request
# for it (an ITP bug), for there is none.
allowed_overrides="initial-upload-closes-no-bugs"

version=$(dpkg-deb -f "$deb" Version)
changes=$dist/veldrak_${version}_$(dpkg --print-architecture).changes
[ -f "$changes" ] || { echo "FAIL: no $changes beside $deb" >&2; exit 1; }
# The .changes names the source package and both binary packages.
for f in "veldrak_$version.dsc" "veldrak_${version%-*}.orig.tar.xz" "veldrak_$version.debian.tar.xz" \
  "$(basename "$deb")" "veldrak-dbgsym_${version}_$(dpkg --print-architecture).deb"; do
  grep -q " $f\$" "$changes" || fail "$(basename "$changes") does not list $f"
done

# Shown overrides count as failures for --fail-on, so the tags are read here.
lintian --pedantic --display-info --show-overrides "$changes" >"$work/lintian.txt" 2>&1 ||
  fail "lintian: $(grep -v '^running with root' "$work/lintian.txt")"
grep -v '^running with root' "$work/lintian.txt" | sed 's/^/lintian: /' || true
# The package follows unstable's policy; a lintian that knows only an older
# one (Debian 12's) warns of the newer Standards-Version. That warning alone
# passes, and only while this lintian's policy really is the older.
declared=$(sed -n 's/^Standards-Version: *//p' "$root_dir/debian/control")
known=$(sed -n "s/^W: veldrak source: newer-standards-version $declared (current is \([0-9.]*\))\$/\1/p" "$work/lintian.txt")
if [ -n "$known" ] && dpkg --compare-versions "$known" lt "$declared"; then
  echo "lintian: its policy is $known, older than the package's $declared"
  sed -i '/^W: veldrak source: newer-standards-version /d' "$work/lintian.txt"
fi
if grep -q '^[EW]: ' "$work/lintian.txt"; then fail "lintian: $(grep '^[EW]: ' "$work/lintian.txt")"; fi
grep '^O: ' "$work/lintian.txt" | sed 's/^O: [^:]*: \([^ ]*\).*/\1/' | sort -u >"$work/overridden.txt" || true
while read -r tag; do
  case " $allowed_overrides " in
    *" $tag "*) ;;
    *) fail "lintian's $tag is overridden; fix it instead" ;;
  esac
done <"$work/overridden.txt"
# An override says why, in a comment on the line above it.
src=$work/src
mkdir "$src"
tar -xf "$dist/veldrak_$version.debian.tar.xz" -C "$src"
for o in "$src"/debian/*lintian-overrides "$src"/debian/source/lintian-overrides; do
  [ -f "$o" ] || continue
  awk -v file="${o#"$src"/}" '
    /^#/ { commented = 1; next }
    /^[[:space:]]*$/ { commented = 0; next }
    !commented { print file ": " $0 " has no comment above it"; bad = 1 }
    { commented = 0 }
    END { exit bad }' "$o" >"$work/uncommented.txt" || fail "$(cat "$work/uncommented.txt")"
done
grep -E '^[IP]: ' "$work/lintian.txt" | sed 's/^[IP]: [^:]*: \([^ ]*\).*/\1/' | sort -u >"$work/notes.txt" || true
while read -r tag; do
  grep -q "\`$tag\`" "$root_dir/docs/debian.md" || fail "lintian's $tag is not explained in docs/debian.md"
done <"$work/notes.txt"

dpkg-deb -x "$deb" "$work/root"
appstreamcli validate-tree --no-net --explain "$work/root" >"$work/appstream.txt" 2>&1 ||
  fail "appstreamcli validate-tree: $(cat "$work/appstream.txt")"
# Warnings alone do not fail the validator.
if grep -q '^[EW]: ' "$work/appstream.txt"; then fail "appstreamcli: $(cat "$work/appstream.txt")"; fi

set -- "$work"/root/usr/share/metainfo/*.metainfo.xml
[ -f "$1" ] || fail "no metainfo in the package"
for m in "$@"; do
  appstreamcli validate --no-net --explain "$m" >"$work/metainfo.txt" 2>&1 || fail "appstreamcli validate: $(cat "$work/metainfo.txt")"
  if grep -q '^[EW]: ' "$work/metainfo.txt"; then fail "appstreamcli: $(cat "$work/metainfo.txt")"; fi
done

set -- "$work"/root/usr/share/applications/*.desktop
[ -f "$1" ] || fail "no desktop entry in the package"
for d in "$@"; do
  # It reports warnings on its output but exits 0 for them.
  out=$(desktop-file-validate "$d" 2>&1) || fail "desktop-file-validate $(basename "$d"): $out"
  [ -z "$out" ] || fail "desktop-file-validate $(basename "$d"): $out"
done

# With a web folder for the screenshots the entry lists both, under it, and
# still validates; the build above, with none, lists none.
grep -q '<screenshots>' "$work"/root/usr/share/metainfo/*.metainfo.xml &&
  fail "the entry lists screenshots, though no VELDRAK_SCREENSHOT_URL was given"
url=https://pictures.test/veldrak
cmake -S "$root_dir" -B "$work/configured" -DBUILD_TESTING=OFF -DVELDRAK_BENCH=OFF \
  "-DVELDRAK_SCREENSHOT_URL=$url" >"$work/cmake.log" 2>&1 || fail "cmake with a screenshot folder: $(tail -n 20 "$work/cmake.log")"
set -- "$work"/configured/packaging/*.metainfo.xml
if [ -f "$1" ]; then
  images=$(grep -o '<image[^>]*>[^<]*</image>' "$1" | sed 's/<[^>]*>//g' | tr '\n' ' ')
  [ "$images" = "$url/play.png $url/mainmenu.png " ] || fail "with VELDRAK_SCREENSHOT_URL=$url the entry lists: $images"
  appstreamcli validate --no-net --explain "$1" >"$work/shots.txt" 2>&1 || fail "appstreamcli validate: $(cat "$work/shots.txt")"
  if grep -q '^[EW]: ' "$work/shots.txt"; then fail "appstreamcli: $(cat "$work/shots.txt")"; fi
else
  fail "cmake with a screenshot folder wrote no metainfo"
fi

[ "$failed" = 0 ] || exit 1
echo "lintian --pedantic on $(basename "$changes"), appstreamcli and desktop-file-validate pass"
