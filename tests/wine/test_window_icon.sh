#!/bin/sh
# The window's icon on Windows is the generator's 32 x 32 picture, and the
# small one beside the title the 16 x 16 drawn for that size: the library
# asks for the "allegro_icon" resource at the system's icon size, and the
# group now holds five sizes, so a wrong pick would show a scaled picture.
# wine hands both icons to X as the window's _NET_WM_ICON.
. "$(dirname "$0")/../e2e/lib.sh"
e2e_begin window_icon "$1"
NATIVE=${VELDRAK_NATIVE_BUILD:?the native build folder}
command -v xprop >/dev/null 2>&1 || e2e_fail "missing tool xprop"
e2e_start_x
e2e_sound_home "$T/home"
e2e_start_game "$T/home" "$BUILD"
e2e_find_window

# ICON: WIDTH HEIGHT ARGB..., one cardinal a line, as _NET_WM_ICON holds it.
expected() {
  png=$NATIVE/art/icons/veldrak-$1.png
  pngtopnm -plain "$png" | tail -n +4 | tr -s ' \n' '\n\n' | grep . >"$T/rgb" &&
    pngtopnm -plain -alpha "$png" | tail -n +4 | tr -s ' \n' '\n\n' | grep . >"$T/alpha" ||
    e2e_fail "cannot read $png"
  echo "$1"
  echo "$1"
  paste -d ' ' "$T/alpha" - - - <"$T/rgb" | awk '{ printf "%.0f\n", $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'
}

e2e__icon_set() {
  xprop -id "$WIN" -notype -f _NET_WM_ICON 32c _NET_WM_ICON >"$T/icon.prop" 2>/dev/null &&
    grep -q '^_NET_WM_ICON = ' "$T/icon.prop"
}
e2e_wait "$E2E_LIMIT" "the window's _NET_WM_ICON" e2e__icon_set
sed 's/^_NET_WM_ICON = //' "$T/icon.prop" | tr -s ', ' '\n\n' | grep . >"$T/icon.got"
expected 32 >"$T/icon32.want"
expected 16 >"$T/icon16.want"
if ! cat "$T/icon32.want" "$T/icon16.want" | cmp -s - "$T/icon.got"; then
  sizes=$(awk 'BEGIN { at = 1 } NR == at { w = $1 } NR == at + 1 { printf "%dx%d ", w, $1; at = NR + 1 + w * $1 }' "$T/icon.got")
  head -n "$(wc -l <"$T/icon32.want")" "$T/icon.got" | cmp -s - "$T/icon32.want" && which="the small one" || which="the large one"
  e2e_fail "the window's icons ($sizes): $which is not the generator's picture (see $T/icon.got, $T/icon*.want)"
fi
e2e_log "the window's icons are the generator's 32 x 32 and 16 x 16 pictures"
