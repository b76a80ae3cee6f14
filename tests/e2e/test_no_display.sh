#!/bin/sh
# With no X display the library cannot start: the game says so on standard
# error and exits with status 1, where the library alone would crash.
EXE=$1
[ -x "$EXE" ] || { echo "no executable at $EXE" >&2; exit 1; }
T=$(mktemp -d "${TMPDIR:-/tmp}/veldrak-nodisplay.XXXXXX")
trap 'rm -rf "$T"' EXIT
status=0
(cd "$(dirname "$EXE")" && env -u DISPLAY HOME="$T" timeout 60 "$EXE" </dev/null >"$T/out" 2>"$T/err") || status=$?
if [ "$status" -ne 1 ]; then
  echo "exit status $status with no display, not 1" >&2
  cat "$T/err" >&2
  exit 1
fi
grep -q "no display could be opened" "$T/err" || {
  echo "standard error does not say why: $(cat "$T/err")" >&2
  exit 1
}
echo "no display: status 1, \"$(head -1 "$T/err")\""
