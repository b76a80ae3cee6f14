#!/bin/sh
# The packaged game starts and shows its main menu: unpacked with dpkg-deb and
# run from its own data folder in an X server of the test's own, its window
# of the class the packaged desktop entry names. On a
# throwaway machine (CI=true, as root) the package is also installed for real,
# the installed launcher started from another folder, and the package removed
# again; anywhere else nothing is installed.
#
#   sh test_game.sh PACKAGE.deb BUILD_DIR
# BUILD_DIR is the plain build, for the end-to-end helpers.
[ $# -ge 2 ] || { echo "usage: $0 PACKAGE.deb BUILD_DIR" >&2; exit 2; }
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
. "$(dirname "$0")/../e2e/lib.sh"
e2e_begin package "$2/veldrak"
installed=
remove_installed() {
  [ -n "$installed" ] || return 0
  e2e_stop_game
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 purge -y -qq veldrak >"$T/purge.log" 2>&1 ||
    e2e_log "could not remove the package again: $(cat "$T/purge.log")"
  installed=
}
trap 'status=$?; remove_installed; (exit $status); e2e_cleanup' EXIT

e2e_start_x
e2e_sound_home "$T/home"

# The folders the package fills.
dpkg-deb -x "$deb" "$T/root" || e2e_fail "dpkg-deb cannot unpack $deb"
data=$T/root/usr/share/games/veldrak
DAT=$data/veldrak.dat
e2e_ref mainmenu mainmenu
e2e_start_game "$T/home" "$data" "$T/root/usr/lib/games/veldrak/veldrak"
e2e_find_window
e2e_wait_shows mainmenu
e2e_log "the unpacked game shows its main menu"
# The desktop matches the window to the packaged entry by its class.
class=$(xprop -id "$WIN" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
wanted=$(sed -n 's/^StartupWMClass=//p' "$T/root/usr/share/applications/veldrak.desktop")
[ -n "$class" ] && [ "$class" = "$wanted" ] ||
  e2e_fail "the window's class is \"$class\", the packaged entry's StartupWMClass \"$wanted\""
e2e_log "the window's class $class is the one the packaged desktop entry names"
e2e_click 400 176
e2e_wait_exit
[ "$GAME_STATUS" = 0 ] || e2e_fail "Quit ended the unpacked game with status $GAME_STATUS"

if [ "${CI:-}" != true ] || [ "$(id -u)" -ne 0 ]; then
  e2e_log "not installed for real: only on a throwaway machine (CI=true, as root)"
  exit 0
fi
if dpkg-query -W -f='${Status}' veldrak 2>/dev/null | grep -q "ok installed"; then
  e2e_log "not installed for real: a veldrak package is already installed here, and stays untouched"
  exit 0
fi
installed=1
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq "$deb" >"$T/install.log" 2>&1 ||
  e2e_fail "apt-get install $deb failed: $(cat "$T/install.log")"
DAT=/usr/share/games/veldrak/veldrak.dat
e2e_ref installed mainmenu
mkdir "$T/elsewhere"
e2e_start_game "$T/home" "$T/elsewhere" /usr/games/veldrak
e2e_find_window
e2e_wait_shows installed
e2e_log "the installed launcher, started from another folder, shows the main menu"
e2e_click 400 176
e2e_wait_exit
[ "$GAME_STATUS" = 0 ] || e2e_fail "Quit ended the installed game with status $GAME_STATUS"
remove_installed
! dpkg-query -W -f='${Status}' veldrak 2>/dev/null | grep -q "ok installed" || e2e_fail "the package is still installed"
[ ! -e /usr/games/veldrak ] || e2e_fail "/usr/games/veldrak is left after removing the package"
e2e_log "the package installs, runs and removes cleanly"
