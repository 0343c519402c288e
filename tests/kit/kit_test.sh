#!/usr/bin/env bash
# The self-test kit as a tester uses it on a Windows PC: unpacked into a fresh
# folder and run with cmd, here in a fresh Wine prefix under a non-Russian
# locale. Its last line must count every program as passed, and its exit code
# must be 0; with the calculator taken out, the same kit must report the
# failure. Needs DISPLAY.
#
# usage: kit_test.sh lpg-density-selftest.zip
set -u

ZIP=$1
WORK=$(mktemp -d)
. "$(dirname "$0")/../wine_prefix.sh"
wine_env "$WORK/prefix"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
finish() {
    wineserver -k >/dev/null 2>&1
    rm -rf "$WORK"
}
trap finish EXIT

python3 -m zipfile -e "$ZIP" "$WORK/unpacked" || exit 1
KIT=$WORK/unpacked/lpg-density-selftest

# A desktop of the virtual screen's size: without a window manager, Wine
# would wait two seconds for each window. A crash must not wait for a click.
make_wine_prefix "$WORK/prefix" desktop no-crash-dialog

status=0
run_kit() {
    (cd "$KIT" && wine cmd /c run-tests.cmd "$@" </dev/null 2>&1) | tr -d '\r' >"$WORK/output"
    code=${PIPESTATUS[0]}
    last=$(grep -v '^$' "$WORK/output" | tail -n1)
}
check() {
    local what=$1 want_last=$2 want_code=$3
    if [ "$last" = "$want_last" ] && [ "$code" = "$want_code" ]; then
        echo "ok: $what: '$last', exit code $code"
    else
        echo "FAIL: $what: last line '$last', exit code $code; expected '$want_last', exit code $want_code"
        sed 's/^/    /' "$WORK/output" | tail -n 40
        status=1
    fi
}

run_kit
check "the whole kit" "4 passed, 0 failed" 0

rm "$KIT/lpg-density.exe"
run_kit model_test.exe process_test.exe
check "without the calculator" "1 passed, 1 failed" 1

# Nothing written beside the programs, nor anywhere else in the folder.
left=$(cd "$KIT" && ls | sort | tr '\n' ' ')
want="README.txt dialog_test.exe model_test.exe process_test.exe random_actions_test.exe run-tests.cmd "
if [ "$left" = "$want" ]; then echo "ok: the folder holds only what was unpacked"; else
    echo "FAIL: the folder holds: $left"
    status=1
fi
exit $status
