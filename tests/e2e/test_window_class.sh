#!/bin/sh
# The desktop groups the game's window with its menu entry, and shows the
# entry's icon for it, by the window's class: WM_CLASS is veldrak / Veldrak,
# and the entry's StartupWMClass names that class.
#
#   sh test_window_class.sh VELDRAK [DESKTOP_ENTRY]
# DESKTOP_ENTRY defaults to the source tree's packaging/veldrak.desktop.
. "$(dirname "$0")/lib.sh"
entry=${2:-$(cd "$(dirname "$0")/../../packaging" && pwd)/veldrak.desktop}
e2e_begin window_class "$1"
[ -r "$entry" ] || e2e_fail "no desktop entry at $entry"
command -v xprop >/dev/null 2>&1 || e2e_fail "missing tool xprop"
e2e_start_x
e2e_sound_home "$T/home"
e2e_ref mainmenu mainmenu
e2e_start_game "$T/home" "$BUILD"
# Found by its size alone, so a window of another class is read too, not waited for.
any_window() {
  e2e__check_running
  WIN=$(xwininfo -root -children 2>/dev/null | awk '/ 800x320\+/ { print $1; exit }')
  [ -n "$WIN" ] && xwininfo -id "$WIN" 2>/dev/null | grep -q 'Map State: IsViewable'
}
e2e_wait "$E2E_LIMIT" "an 800 x 320 window" any_window
got=$(xprop -id "$WIN" WM_CLASS)
[ "$got" = 'WM_CLASS(STRING) = "veldrak", "Veldrak"' ] ||
  e2e_fail "the window's class is not veldrak / Veldrak: $got"
wanted=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ "$wanted" = Veldrak ] || e2e_fail "$entry says StartupWMClass=$wanted, not the window's class Veldrak"
title=$(xprop -id "$WIN" WM_NAME)
[ "$title" = 'WM_NAME(STRING) = "veldrak"' ] || e2e_fail "the window's title changed: $title"
e2e_log "the window's class is veldrak / Veldrak, the one the desktop entry names"
