# shellcheck shell=bash
# Sourced by tools/screens.sh and by the tests that make a Wine prefix of
# their own.
#
# wine_env PREFIX                 points Wine at PREFIX (32-bit, quiet)
# make_wine_prefix PREFIX desktop|plain [crash-dialog|no-crash-dialog]
#     makes PREFIX once, then gives it Wine's own fonts every time, so that a
#     prefix made before they were copied gets them too. "desktop" draws every
#     window inside one virtual desktop of WINE_DESKTOP_SIZE (without a window
#     manager Wine would wait for each window); "plain" gives ordinary
#     windows. "no-crash-dialog" keeps Wine's crash dialog from waiting for a
#     click that nobody will give; a crashed program then just ends.

WINE_FONTS=/usr/share/wine/fonts
WINE_DESKTOP_SIZE=${WINE_DESKTOP_SIZE:-1024x768}

wine_env() {
    export WINEPREFIX="$1"
    export WINEARCH=win32
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
}

# Debian's Wine does not find the fonts it ships: without Marlett the close
# box shows an "r" instead of its cross, and without Tahoma the dialog's
# logical font "MS Shell Dlg" falls back to one that lacks some letters.
copy_wine_fonts() {
    local fonts="$WINEPREFIX/drive_c/windows/Fonts" font
    mkdir -p "$fonts"
    for font in "$WINE_FONTS"/*.ttf; do
        [ -f "$fonts/${font##*/}" ] || cp "$font" "$fonts/"
    done
}

make_wine_prefix() {
    local prefix=$1 desktop=$2 crash=${3:-crash-dialog}
    wine_env "$prefix"
    if [ ! -f "$WINEPREFIX/.lpg-ready" ]; then
        mkdir -p "$WINEPREFIX"
        DISPLAY='' wineboot -i >/dev/null 2>&1 || true
        if [ "$desktop" = desktop ]; then
            DISPLAY='' wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
            DISPLAY='' wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$WINE_DESKTOP_SIZE" /f >/dev/null 2>&1
        fi
        if [ "$crash" = no-crash-dialog ]; then
            DISPLAY='' wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
        fi
        wineserver -w
        touch "$WINEPREFIX/.lpg-ready"
    fi
    copy_wine_fonts
}
