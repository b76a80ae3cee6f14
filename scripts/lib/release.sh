# shellcheck shell=sh
# What the release builds (scripts/build-windows, scripts/build-web) share,
# sourced by both after they set ROOT, OUT and JOBS:
#
#   release_version             the game's version, from CMakeLists.txt's project()
#   release_library_dir NAME KEY
#                               sets LIB_VERSION (the library's upstream version, as
#                               Debian's liballegro4-dev has it) and LIB, the cached
#                               library's folder for platform NAME and inputs KEY
#   release_library_keep PREFIX moves a built library from PREFIX into LIB
#   release_native_assets       builds the pictures and the sound natively and sets
#                               NATIVE to that build (VELDRAK_NATIVE_BUILD, else
#                               OUT/native)

release_version() {
  sed -n 's/^project(Veldrak VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt"
}

release_library_dir() {
  _ver=$(dpkg-query -W -f='${source:Version}' liballegro4-dev)
  LIB_VERSION=${_ver#*:}
  LIB_VERSION=${LIB_VERSION%%-*}
  _cache=${VELDRAK_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/veldrak}
  mkdir -p "$_cache" 2>/dev/null && [ -w "$_cache" ] || _cache=$OUT/cache
  # No colon in it: pkg-config takes its search path apart at colons.
  LIB=$_cache/allegro-$LIB_VERSION-$1-$2
}

release_library_keep() {
  # Moved into place whole, so that an interrupted build leaves no half library.
  rm -rf "$LIB.new"
  cp -r "$1" "$LIB.new"
  rm -rf "$LIB"
  mv "$LIB.new" "$LIB"
}

release_native_assets() {
  NATIVE=${VELDRAK_NATIVE_BUILD:-$OUT/native}
  if [ ! -f "$NATIVE/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$NATIVE" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DVELDRAK_BENCH=OFF >/dev/null
  fi
  cmake --build "$NATIVE" -j "$JOBS" --target veldrak_assets
  NATIVE=$(cd "$NATIVE" && pwd)
}
