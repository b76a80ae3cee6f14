#!/bin/sh
# The package's copyright file covers every file of the source package, in
# Debian's machine-readable format: each file's licence is the one of the last
# Files stanza that matches it. The library's patches (the files that hold a
# diff's hunks, so carry the library's own lines) are under the library's
# gift-ware licence, everything else under the game's MIT (Expat) licence;
# the Expat text is the LICENSE file's and the gift-ware text the one Debian
# ships with the library.
#
#   sh test_copyright.sh PACKAGE.deb
set -eu
[ $# -ge 1 ] || { echo "usage: $0 PACKAGE.deb" >&2; exit 2; }
deb=$1
dist=$(dirname "$deb")
root_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/veldrak-copyright.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

version=$(dpkg-deb -f "$deb" Version)
orig=$dist/veldrak_${version%-*}.orig.tar.xz
debian=$dist/veldrak_$version.debian.tar.xz
[ -f "$orig" ] && [ -f "$debian" ] || { echo "FAIL: no source package beside $deb" >&2; exit 1; }
mkdir "$work/src" "$work/root"
tar -xf "$orig" -C "$work/src" --strip-components=1
tar -xf "$debian" -C "$work/src"
dpkg-deb -x "$deb" "$work/root"
copyright=$work/root/usr/share/doc/veldrak/copyright
cmp -s "$copyright" "$work/src/debian/copyright" || fail "the package's copyright file is not debian/copyright"

# --- the stanzas -------------------------------------------------------------------
# One line a Files stanza: its licence, then its patterns.
awk '
  /^Files:/ { files = $0; sub(/^Files: */, "", files); inf = 1; next }
  inf && /^[ \t]/ { line = $0; sub(/^[ \t]+/, "", line); files = files " " line; next }
  { inf = 0 }
  /^License:/ && files != "" { lic = $0; sub(/^License: */, "", lic); print lic, files; files = "" }
  /^$/ { files = "" }
' "$copyright" >"$work/stanzas.txt"
[ -s "$work/stanzas.txt" ] || fail "the copyright file has no Files stanzas"
grep -q '^Expat \*$' "$work/stanzas.txt" || fail "no stanza gives every file (Files: *) the Expat licence: $(cat "$work/stanzas.txt")"

# licence_of PATH: the licence of the last stanza whose patterns match PATH.
licence_of() {
  found=
  while read -r lic patterns; do
    set -f
    for p in $patterns; do
      # In a case pattern, as in the copyright format, * also matches a slash.
      # shellcheck disable=SC2254
      case $1 in $p) found=$lic ;; esac
    done
    set +f
  done <"$work/stanzas.txt"
  echo "$found"
}

(cd "$work/src" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$work/files.txt"
patches=0
while read -r f; do
  if grep -q '^@@ -[0-9]' "$work/src/$f"; then want=Giftware patches=$((patches + 1)); else want=Expat; fi
  got=$(licence_of "$f")
  [ "$got" = "$want" ] || fail "$f is under ${got:-no stanza}, not $want"
done <"$work/files.txt"
[ "$patches" -gt 0 ] || fail "found none of the library's patches in the source package"

# The software centre's entry states the licence of its own text: the one
# debian/copyright gives its source, by its SPDX name (Debian's Expat is MIT).
entry_licence=$(licence_of packaging/veldrak.metainfo.xml.in)
spdx=$entry_licence
[ "$spdx" = Expat ] && spdx=MIT
metadata=$(sed -n 's|.*<metadata_license>\(.*\)</metadata_license>.*|\1|p' "$work"/root/usr/share/metainfo/*.metainfo.xml)
[ "$metadata" = "$spdx" ] ||
  fail "the AppStream entry's metadata_license is ${metadata:-missing}, but debian/copyright gives its source $entry_licence"

# --- the licence texts ---------------------------------------------------------------
# licence_text NAME FILE: the text of the stand-alone License paragraph, unfolded.
licence_text() {
  awk -v name="$1" '
    /^License:/ { inpara = ($0 == "License: " name) && !seen_files; seen_files = 0; next }
    /^Files:/ { seen_files = 1 }
    /^$/ { inpara = 0; seen_files = 0; next }
    inpara && /^ / { line = substr($0, 2); if (line == ".") line = ""; print line }
  ' "$2" | sed 's/[[:space:]]*$//'
}
for name in Expat Giftware; do
  licence_text "$name" "$copyright" >"$work/$name.txt"
  [ -s "$work/$name.txt" ] || fail "the copyright file has no License paragraph with the $name text"
done
sed -n '/^Permission is hereby granted/,$p' "$root_dir/LICENSE" | sed 's/[[:space:]]*$//' >"$work/mit.txt"
diff -u "$work/mit.txt" "$work/Expat.txt" >"$work/expat.diff" || fail "the Expat text is not the LICENSE file's:
$(cat "$work/expat.diff")"
grep -qx 'Copyright (c) 2026 The Veldrak developers' "$root_dir/LICENSE" || fail "LICENSE does not name The Veldrak developers"
awk '/^Files: \*$/ { p = 1 } p && /^Copyright:/ { print; exit }' "$copyright" | grep -q 'The Veldrak developers$' ||
  fail "the game's stanza does not name The Veldrak developers as the holders"
library=/usr/share/doc/liballegro4.4/copyright
if [ -r "$library" ]; then
  licence_text Allegro-gift-ware "$library" >"$work/allegro.txt"
  diff -u "$work/allegro.txt" "$work/Giftware.txt" >"$work/gift.diff" || fail "the Giftware text is not the library's own:
$(cat "$work/gift.diff")"
else
  fail "no $library to compare the gift-ware text with"
fi

[ "$failed" = 0 ] || exit 1
echo "the copyright file covers all $(wc -l <"$work/files.txt") files of the source package: $patches library patches under Giftware, the rest under Expat"
