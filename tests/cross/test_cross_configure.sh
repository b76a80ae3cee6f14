#!/bin/sh
# A cross build for another Linux architecture is not taken for the Windows
# build: configured as debhelper configures one for arm64, it asks for a
# native build's files by name, takes them byte for byte from the one given,
# and leaves the Windows parts out; debian/rules passes the native build to a
# cross build alone.
#
#   test_cross_configure.sh SOURCE_DIR MAIN_BUILD_DIR
set -eu
src=$1
main=$2
cross=$main/cross-configure
rm -rf "$cross"
mkdir -p "$cross"
fail() {
  echo "$*" >&2
  exit 1
}

# What dh_auto_configure adds for dpkg-buildpackage -a arm64 (the compilers
# are this machine's: only the configure and the files it takes are judged).
configure() {
  cmake -S "$src" -B "$cross/build" -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=aarch64 \
    -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF -DVELDRAK_BENCH=OFF "$@"
}

# Without a native build: refused, naming what it needs.
if configure >"$cross/alone.log" 2>&1; then
  fail "a cross build configured without VELDRAK_NATIVE_BUILD"
fi
grep -q "cross build for Linux aarch64 takes the" "$cross/alone.log" ||
  { cat "$cross/alone.log" >&2; fail "the refusal does not say what a Linux cross build needs"; }
if grep -q "platform/windows" "$cross/alone.log"; then
  fail "a Linux cross build was taken for the Windows build"
fi
rm -rf "$cross/build"

configure -DVELDRAK_NATIVE_BUILD="$main" >"$cross/configure.log" 2>&1 ||
  { cat "$cross/configure.log" >&2; fail "the cross configure with a native build failed"; }
grep -qs 'set(CMAKE_CROSSCOMPILING "TRUE")' "$cross"/build/CMakeFiles/*/CMakeSystem.cmake ||
  fail "cmake did not take the configure for a cross build"
[ ! -e "$cross/build/platform" ] && [ ! -e "$cross/build/tests/wine" ] ||
  fail "the Linux cross build holds the Windows build's parts"
cmake --build "$cross/build" --target veldrak_assets >"$cross/build.log" 2>&1 ||
  { cat "$cross/build.log" >&2; fail "taking the native build's files failed"; }
n=0
for f in veldrak.dat veldrak.wav art/veldrak-icon.c art/icons/veldrak-16.png art/icons/veldrak-256.png; do
  cmp "$main/$f" "$cross/build/$f" || fail "$f is not the native build's"
  n=$((n + 1))
done
[ ! -e "$cross/build/art/veldrak_art" ] || fail "the cross build built the generator"

# debian/rules: the native build goes to a cross build's configure, and to no other.
rules() {
  (cd "$src" && VELDRAK_NATIVE_BUILD=/native/build dpkg-architecture "$@" -c \
    make -s -n -f debian/rules override_dh_auto_configure 2>/dev/null)
}
rules -aarm64 | grep -q -- "-DVELDRAK_NATIVE_BUILD=/native/build" ||
  fail "debian/rules does not pass VELDRAK_NATIVE_BUILD to a cross build"
if rules | grep -q VELDRAK_NATIVE_BUILD; then
  fail "debian/rules passes VELDRAK_NATIVE_BUILD to a native build"
fi

echo "the Linux cross build takes $n of the native build's files unchanged; debian/rules passes it"
rm -rf "$cross"
