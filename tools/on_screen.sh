#!/usr/bin/env bash
# Runs a command under Wine on a virtual screen: a virtual X server (Xvfb)
# with a Wine prefix of its own, build/wine-N, every window inside one
# virtual desktop of the server's size and Wine's crash dialog off, so that a
# crash ends a program instead of waiting for a click.
#
# LPG_DPI=D asks for a screen at D dots per inch instead, "dpiD", with a
# prefix build/wine-dpiD of its own, for the one test at that scale. Each Wine
# process reads the scale from its prefix as it starts, so a scale written
# into a shared prefix for one test would stay behind for the next should
# that test end first, and the desktop would be at another scale than the
# programs on it. Without it, or at 96, a screen is at 96 (100 %).
#
# ctest hands a test that shows windows a screen by number (its
# RESOURCE_GROUPS screens:1, from the resource file that the Windows build's
# configure step writes), so that no two tests share a desktop, its focus or
# its keyboard; ./lpg run and ./lpg bench ask for screen 0 by LPG_SCREEN, the
# rehearsal for "rehearsal". A screen starts the first time a command asks
# for it and stays for the next; "--stop" ends them, as the Windows build's
# last test does (the fixture "screens"). A command given no screen runs with
# no X server on the prefix build/wine: the Windows tests that show no window.
#
# usage: on_screen.sh COMMAND [ARGUMENT...]
#        on_screen.sh --stop [N...]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SCREENS=$ROOT/build/screens
. "$ROOT/tools/wine_prefix.sh"

# Everything started here has every descriptor on /dev/null and a session of
# its own: holding a test's output pipe open, it would keep ctest waiting for
# it to the test's time-out.
detached() { setsid "$@" </dev/null >/dev/null 2>&1; }

if [ "${1:-}" = --stop ]; then
    shift
    for screen in "$SCREENS"/*.screen; do
        id=$(basename "$screen" .screen)
        [ -f "$screen" ] || continue
        [ $# -eq 0 ] || [[ " $* " == *" $id "* ]] || continue
        (
            # shellcheck source=/dev/null
            . "$screen"
            WINEPREFIX=$ROOT/build/wine-$id wineserver -k >/dev/null 2>&1 || true
            kill "$XVFB" 2>/dev/null || true
        )
        rm -f "$screen" "$screen.display"
    done
    exit 0
fi

allocation=${CTEST_RESOURCE_GROUP_0_SCREENS:-}
id=${allocation#id:}
id=${id%%,*}
id=${id:-${LPG_SCREEN:-}}
dpi=${LPG_DPI:-96}
[ "$dpi" = 96 ] || id=dpi$dpi
mkdir -p "$SCREENS"
if [ -z "$id" ]; then
    # One maker of the prefix at a time, since the tests without a screen
    # share it; each screen is ctest's to hand to one test at a time.
    exec 9>"$SCREENS/none.lock"
    flock 9
    make_wine_prefix "$ROOT/build/wine" desktop
    exec 9>&-
    export DISPLAY=
    exec "$@"
fi

make_wine_prefix "$ROOT/build/wine-$id" desktop "$dpi"
screen=$SCREENS/$id.screen
XVFB=''
export DISPLAY=''
# shellcheck source=/dev/null
[ ! -f "$screen" ] || . "$screen"
if ! kill -0 "$XVFB" 2>/dev/null || [ ! -S "/tmp/.X11-unix/X${DISPLAY#:}" ]; then
    # A free display, whose number Xvfb writes once it accepts connections.
    : >"$screen.display"
    setsid Xvfb -displayfd 3 -screen 0 "${WINE_DESKTOP_SIZE}x24" -nolisten tcp \
        3>"$screen.display" </dev/null >/dev/null 2>&1 &
    XVFB=$!
    for _ in $(seq 200); do
        [ -s "$screen.display" ] && break
        sleep 0.05
    done
    [ -s "$screen.display" ] || { echo "on_screen.sh: Xvfb did not start" >&2 && exit 1; }
    DISPLAY=":$(head -n1 "$screen.display")"
    # One server and one set of Wine's own processes for every program on
    # the screen, so that each starts faster, with the desktop already up.
    detached wineserver -k || true # a desktop left on another display would be reused
    detached wineserver -w || true
    detached wineserver -p || true
    detached wine "$ROOT/build/win32/tools/inspect.exe" desktop || true
    printf 'XVFB=%s\nDISPLAY=%s\n' "$XVFB" "$DISPLAY" >"$screen"
fi
exec "$@"
