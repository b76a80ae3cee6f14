#!/bin/sh
# The generator built a second way gives the same bytes: clang instead of GCC,
# -O3, and multiply-adds fused wherever the compiler likes (with FMA
# instructions where this machine runs them). Every file the generator and the
# screenshot tool write is compared with the main build's.
#
#   test_second_build.sh SOURCE_DIR MAIN_BUILD_DIR [CXX]
set -eu
src=$1
main=$2
cxx=${3:-clang++}
second=$main/art-second-build

flags="-O3 -ffp-contract=fast"
case $(uname -m) in
  x86_64 | i?86)
    # An FMA build only where it can run: elsewhere the fused build is the
    # contraction alone, on the x87 or SSE the machine has.
    if grep -qw fma /proc/cpuinfo; then flags="$flags -mfma"; fi ;;
esac
echo "second build: $cxx $flags"

rm -rf "$second"
cmake -S "$src" -B "$second" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_CXX_FLAGS="$flags" -DBUILD_TESTING=OFF -DVELDRAK_BENCH=OFF >"$second.log" 2>&1 ||
  { cat "$second.log" >&2; exit 1; }
cmake --build "$second" -j 2 --target veldrak_assets veldrak_screenshot_files >>"$second.log" 2>&1 ||
  { tail -n 40 "$second.log" >&2; exit 1; }

# What the generator writes, as the main build's CMake names it; both sides
# must hold the same files.
list() {
  (cd "$1" && find art veldrak.wav veldrak.dat contact-sheet.png screenshots -type f \
    ! -path '*/CMakeFiles/*' ! -name Makefile ! -name '*.cmake' ! -name 'veldrak_*' | sort)
}
list "$main" >"$second/files-main"
list "$second" >"$second/files-second"
if ! cmp -s "$second/files-main" "$second/files-second"; then
  echo "the two builds wrote different files:" >&2
  diff "$second/files-main" "$second/files-second" >&2 || true
  exit 1
fi
count=0 differ=0
while read -r f; do
  count=$((count + 1))
  if ! cmp -s "$main/$f" "$second/$f"; then
    echo "differs: $f" >&2
    differ=$((differ + 1))
  fi
done <"$second/files-main"
[ "$count" -gt 20 ] || { echo "only $count files found to compare" >&2; exit 1; }
[ "$differ" -eq 0 ] || { echo "$differ of $count files differ between the two builds" >&2; exit 1; }
echo "all $count files the same from both builds"
rm -rf "$second" "$second.log"
