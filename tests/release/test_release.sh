#!/bin/sh
# The release's version and day are written once, in CMakeLists.txt; every
# other place that names them must say the same: the Debian changelog's top
# entry, the software centre's entry and the man page this build made, the
# Windows version resource, manifest and README made from the same templates,
# and the version the release scripts name their zips by.
#
#   sh test_release.sh SOURCE_DIR BUILD_DIR VERSION DAY APP_ID
set -eu
[ $# -eq 5 ] || { echo "usage: $0 SOURCE_DIR BUILD_DIR VERSION DAY APP_ID" >&2; exit 2; }
src=$1 build=$2 version=$3 day=$4 app_id=$5
work=$(mktemp -d "${TMPDIR:-/tmp}/veldrak-release.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
# expect WHAT WANT GOT
expect() { [ "$3" = "$2" ] || fail "$1 is '$3', not '$2'"; }

# The upstream tarball carries no debian/; the package build and the tree do.
changelog=$src/debian/changelog
if [ -f "$changelog" ]; then
  top=$(head -n 1 "$changelog")
  entry=$(echo "$top" | sed -n 's/^veldrak (\([^)]*\)).*/\1/p')
  expect "the changelog's top version, less its Debian revision" "$version" "${entry%-*}"
  signed=$(sed -n 's/^ -- .*>  \(.*\)$/\1/p' "$changelog" | head -n 1)
  expect "the changelog's top entry's day" "$day" "$(date -u -d "$signed" +%Y-%m-%d 2>/dev/null || echo "$signed")"
else
  echo "no debian/changelog in $src: the changelog is not checked"
fi

metainfo=$build/packaging/$app_id.metainfo.xml
release=$(grep -o '<release [^>]*>' "$metainfo" | head -n 1)
expect "the software centre's newest release" "<release version=\"$version\" date=\"$day\">" "$release"

expect "the man page's title line" ".TH VELDRAK 6 \"$day\" \"Veldrak $version\" \"Games\"" \
  "$(head -n 1 "$build/packaging/veldrak.6")"

# The Windows build's own code writes its texts here, from the same version.
cmake -DPROJECT_VERSION="$version" -DOUT="$work" -P "$src/platform/windows/version.cmake"
four=$(echo "$version.0.0.0" | cut -d. -f1-4)
for line in "FILEVERSION $(echo "$four" | tr . ,)" "PRODUCTVERSION $(echo "$four" | tr . ,)" \
  "VALUE \"FileVersion\", \"$four\"" "VALUE \"ProductVersion\", \"$four\""; do
  grep -qF "$line" "$work/veldrak.rc" || fail "the Windows version resource lacks '$line': $(grep -i version "$work/veldrak.rc")"
done
grep -q "<assemblyIdentity [^>]* version=\"$four\"" "$work/veldrak.manifest" ||
  fail "the Windows manifest is not of version $four: $(grep assemblyIdentity "$work/veldrak.manifest")"
expect "the Windows README's title" "Veldrak $version for Windows (64-bit)" "$(head -n 1 "$work/README.txt")"

# The web zip is named by this; the Windows zip by CMake's own version.
ROOT=$src
. "$src/scripts/lib/release.sh"
expect "the release scripts' version" "$version" "$(release_version)"

[ "$failed" = 0 ] || exit 1
echo "Veldrak $version of $day everywhere"
