# shellcheck shell=bash
# Sourced by ./lpg, tools/on_screen.sh and the tests that make a Wine prefix
# of their own.
#
# wine_env PREFIX                 points Wine at PREFIX (32-bit, quiet)
# make_wine_prefix PREFIX desktop|plain [DPI]
#     makes PREFIX once, at DPI dots per inch (96, 100 %, unless given),
#     then gives it Wine's own fonts every time, so that a prefix made
#     before they were copied gets them too. "desktop", for a virtual
#     screen, draws every window inside one virtual desktop of
#     WINE_DESKTOP_SIZE (without a window manager Wine would wait for each
#     window) and keeps Wine's crash dialog from waiting for a click that
#     nobody will give: a crashed program then just ends. "plain" gives
#     ordinary windows and the crash dialog, for a person at a display.

WINE_DESKTOP_SIZE=${WINE_DESKTOP_SIZE:-1024x768}

wine_env() {
    export WINEPREFIX="$1" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
}

make_wine_prefix() {
    wine_env "$1"
    if [ ! -f "$WINEPREFIX/.lpg-ready" ]; then
        mkdir -p "$WINEPREFIX"
        DISPLAY='' wineboot -i >/dev/null 2>&1 || true
        if [ "$2" = desktop ]; then
            DISPLAY='' wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
            DISPLAY='' wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$WINE_DESKTOP_SIZE" /f >/dev/null 2>&1
            DISPLAY='' wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
        fi
        # The display scale, where Windows Vista and later keep the user's,
        # and Wine reads it.
        DISPLAY='' wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "${3:-96}" /f >/dev/null 2>&1
        wineserver -w
        touch "$WINEPREFIX/.lpg-ready"
    fi
    # Debian's Wine does not find the fonts it ships: without Marlett the
    # close box shows an "r" instead of its cross, and without Tahoma the
    # dialog's logical font "MS Shell Dlg" falls back to one that lacks some
    # letters.
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    cp -u /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
}
