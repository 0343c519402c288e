# shellcheck shell=bash
# Sourced by ./lpg: the virtual screens that windows are shown on, each a
# virtual X server (Xvfb) with a Wine prefix of its own, every window inside
# one virtual desktop of the server's size and Wine's crash dialog off, so
# that a crash ends a program instead of waiting for a click. Expects BUILD
# (where the prefixes and the screens' files go), INSPECT (the window
# inspector, which opens the desktop) and say.
#
# start_virtual_screen           one screen, the tests' prefix build/wine
# start_test_screens COUNT       COUNT screens for ctest (see there)
# start_wine_without_screen      the prefix build/wine for tests that show
#                                no window, with no X server
# Each ends when the script ends.

. "$(dirname "${BASH_SOURCE[0]}")/wine_prefix.sh"

SCREEN=1024x768
WINE_DESKTOP_SIZE=$SCREEN
LPG_SCREENS="$BUILD/screens"
SCREEN_RESOURCES="$LPG_SCREENS/resources.json"

ensure_wine_prefix() {
    [ -f "$1/.lpg-ready" ] || say "making the Wine prefix in $1"
    make_wine_prefix "$@"
}

# A virtual X server of our own on a free display, its number in FILE once
# it accepts connections; the display becomes DISPLAY.
XVFB_PIDS=()
start_xvfb() {
    local number=$1
    : >"$number"
    Xvfb -displayfd 3 -screen 0 "${SCREEN}x24" -nolisten tcp 3>"$number" >/dev/null 2>&1 &
    XVFB_PIDS+=($!)
    for _ in $(seq 200); do
        [ -s "$number" ] && break
        sleep 0.05
    done
    [ -s "$number" ] || { say "Xvfb did not start"; return 1; }
    DISPLAY=":$(head -n1 "$number")"
    export DISPLAY
}

# One server and one set of Wine's own background processes for all the
# programs of a prefix, so each starts faster. They are started here with no
# output attached: started by a test instead, they would hold its output pipe
# open, and ctest would wait for them to the time-out.
WINE_PREFIXES=()
start_wine() {
    wineserver -k 2>/dev/null || true # a desktop left on another display would be reused
    wineserver -w 2>/dev/null || true
    wineserver -p || true
    WINE_PREFIXES+=("$WINEPREFIX")
    trap stop_screens EXIT
    wine "$INSPECT" desktop </dev/null >/dev/null 2>&1 || true
}

stop_screens() {
    local prefix pid
    for prefix in "${WINE_PREFIXES[@]}"; do
        WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
    done
    for pid in "${XVFB_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
}

start_virtual_screen() {
    ensure_wine_prefix "$BUILD/wine" desktop no-crash-dialog
    start_xvfb "$BUILD/xvfb-display"
    start_wine
}

# Wine's tests that show no window need no X server; they share the prefix
# build/wine, which no screen of start_test_screens uses.
start_wine_without_screen() {
    ensure_wine_prefix "$BUILD/wine" desktop no-crash-dialog
    DISPLAY=
    export DISPLAY
    start_wine
}

# ctest's resource file for COUNT screens, numbered from 1.
screen_resources() {
    local ids=() i
    for i in $(seq 1 "$1"); do
        ids+=("{\"id\": \"$i\", \"slots\": 1}")
    done
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"screens": [%s]}]}\n' \
        "$(IFS=,; echo "${ids[*]}")"
}

# COUNT screens that tests run on side by side, so that one test's windows,
# focus and keys never meet another's: screen N is build/wine-N on a virtual
# X server of its own, described in the file $LPG_SCREENS/N, which
# tools/on_screen.sh reads for the test that ctest gives it to, and all of
# them in ctest's resource file $SCREEN_RESOURCES. DISPLAY and WINEPREFIX
# stay as they were.
start_test_screens() {
    local count=$1 i
    local display=${DISPLAY-} prefix=${WINEPREFIX-}
    rm -rf "$LPG_SCREENS"
    mkdir -p "$LPG_SCREENS"
    # The prefixes side by side: the first time each takes a while.
    local making=()
    for i in $(seq 1 "$count"); do
        (ensure_wine_prefix "$BUILD/wine-$i" desktop no-crash-dialog) &
        making+=($!)
    done
    for i in "${making[@]}"; do
        wait "$i"
    done
    for i in $(seq 1 "$count"); do
        wine_env "$BUILD/wine-$i"
        start_xvfb "$LPG_SCREENS/$i.display"
        start_wine
        printf 'DISPLAY=%s\nWINEPREFIX=%s\n' "$DISPLAY" "$WINEPREFIX" >"$LPG_SCREENS/$i"
    done
    screen_resources "$count" >"$SCREEN_RESOURCES"
    if [ -n "$prefix" ]; then wine_env "$prefix"; else unset WINEPREFIX; fi
    DISPLAY=$display
    export LPG_SCREENS
    say "$count virtual screen(s), each with a Wine prefix of its own"
}
