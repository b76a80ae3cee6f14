#!/bin/sh
# Debian's own checks on the package: lintian, the AppStream validator on the
# installed tree (metainfo, its desktop file and icons together) and the
# desktop entry validator. Any error or warning fails; lintian's notes at
# information level are shown, and an override counts as the warning it hides.
#
#   sh test_checks.sh PACKAGE.deb
set -eu
[ $# -ge 1 ] || { echo "usage: $0 PACKAGE.deb" >&2; exit 2; }
deb=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/veldrak-checks.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

lintian --fail-on error,warning,override --display-info --show-overrides "$deb" >"$work/lintian.txt" 2>&1 ||
  fail "lintian: $(grep -v '^running with root' "$work/lintian.txt")"
grep -v '^running with root' "$work/lintian.txt" | sed 's/^/lintian: /' || true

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

[ "$failed" = 0 ] || exit 1
echo "lintian, appstreamcli and desktop-file-validate pass on $(basename "$deb")"
