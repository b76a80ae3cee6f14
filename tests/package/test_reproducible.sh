#!/bin/sh
# Two builds of the same sources give the same package, byte for byte: the
# package is built again by scripts/package, from a fresh copy in another
# folder, and compared with the one given, and so are its debug symbols, the
# source package (both tarballs and the .dsc) and the screenshots. On a
# difference in a package the two file lists and the files whose contents
# differ are shown.
#
#   sh test_reproducible.sh PACKAGE.deb
set -eu
[ $# -ge 1 ] || { echo "usage: $0 PACKAGE.deb" >&2; exit 2; }
deb=$1
root_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/veldrak-repro.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP

VELDRAK_DIST=$work/dist "$root_dir/scripts/package" >"$work/build.log" 2>&1 || {
  tail -n 40 "$work/build.log" >&2
  echo "FAIL: the second build failed" >&2
  exit 1
}
again=$(tail -n 1 "$work/build.log")
[ "$(basename "$again")" = "$(basename "$deb")" ] || { echo "FAIL: the second build made $again" >&2; exit 1; }
if ! cmp "$deb" "$again"; then
  for n in 1 2; do
    [ "$n" = 1 ] && d=$deb || d=$again
    dpkg-deb -c "$d" >"$work/list$n.txt"
    dpkg-deb -x "$d" "$work/root$n"
    dpkg-deb -e "$d" "$work/root$n/DEBIAN"
  done
  diff -u "$work/list1.txt" "$work/list2.txt" >&2 || true
  diff -rq "$work/root1" "$work/root2" >&2 || true
  echo "FAIL: two builds of the same sources differ" >&2
  exit 1
fi
version=$(dpkg-deb -f "$deb" Version)
for f in "veldrak-dbgsym_${version}_$(dpkg --print-architecture).deb" "veldrak_$version.dsc" \
  "veldrak_${version%-*}.orig.tar.xz" "veldrak_$version.debian.tar.xz"; do
  cmp "$(dirname "$deb")/$f" "$work/dist/$f" || { echo "FAIL: two builds give different $f" >&2; exit 1; }
done
for s in "$(dirname "$deb")"/screenshots/*.png; do
  cmp "$s" "$work/dist/screenshots/$(basename "$s")" || { echo "FAIL: the screenshot $(basename "$s") differs" >&2; exit 1; }
done
echo "two builds give the same $(basename "$deb") byte for byte ($(wc -c <"$deb") bytes), the same debug symbols, source package and screenshots"
