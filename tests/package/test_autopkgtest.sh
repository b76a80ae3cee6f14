#!/bin/sh
# The package's own autopkgtest (debian/tests), run by autopkgtest on the
# built .changes with the null runner. That runner installs the package and
# the tests' dependencies on this machine itself, so it runs only on a
# throwaway machine (CI=true, as root), and the package is purged afterwards;
# anywhere else the test says so and passes. A package installed here before
# stays untouched, and the test is not run then.
#
#   sh test_autopkgtest.sh PACKAGE.deb
set -eu
[ $# -ge 1 ] || { echo "usage: $0 PACKAGE.deb" >&2; exit 2; }
deb=$1
if [ "${CI:-}" != true ] || [ "$(id -u)" -ne 0 ]; then
  echo "autopkgtest not run: it installs the package, so only on a throwaway machine (CI=true, as root)"
  exit 0
fi
if dpkg-query -W -f='${Status}' veldrak 2>/dev/null | grep -q "ok installed"; then
  echo "autopkgtest not run: a veldrak package is already installed here, and stays untouched"
  exit 0
fi
root_dir=$(cd "$(dirname "$0")/../.." && pwd)
"$root_dir/scripts/need" autopkgtest
version=$(dpkg-deb -f "$deb" Version)
changes=$(cd "$(dirname "$deb")" && pwd)/veldrak_${version}_$(dpkg --print-architecture).changes
work=$(mktemp -d "${TMPDIR:-/tmp}/veldrak-autopkgtest.XXXXXX")
purge() {
  if dpkg-query -W -f='${Status}' veldrak 2>/dev/null | grep -q "ok installed"; then
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 purge -y -qq veldrak >"$work/purge.log" 2>&1 ||
      echo "could not remove the package again: $(cat "$work/purge.log")" >&2
  fi
  rm -rf "$work"
}
trap purge EXIT
trap 'exit 1' INT TERM HUP

status=0
autopkgtest --output-dir "$work/out" "$changes" -- null >"$work/log" 2>&1 || status=$?
grep -E '^smoke +(PASS|FAIL|SKIP|FLAKY)' "$work/out/summary" 2>/dev/null || true
if [ "$status" != 0 ]; then
  tail -n 60 "$work/log" >&2
  echo "FAIL: autopkgtest ended with status $status" >&2
  exit 1
fi
grep -qE '^smoke +PASS' "$work/out/summary" || { echo "FAIL: the smoke test did not pass: $(cat "$work/out/summary")" >&2; exit 1; }
echo "autopkgtest: the installed package's smoke test passes"
