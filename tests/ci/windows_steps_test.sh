#!/usr/bin/env bash
# The Windows job's steps, each by its own script as the job calls it, on the
# kit's real run under Wine in place of Windows ("wine cmd /c" for "cmd /c"):
# each passes where the kit is as it should be, and fails on each fault it is
# there for. The facts are checked against Wine's own facts, and against
# copies of the real result.txt written as each image of the matrix would
# write it; the steps that run the kit, against a stand-in for cmd that
# spoils what the kit did.
# Needs DISPLAY and WINEPREFIX (tools/on_screen.sh gives both).
#
# usage: windows_steps_test.sh KIT.zip
set -u
export LC_ALL=C.UTF-8 LANG=C.UTF-8

ZIP=$(realpath "$1")
HERE=$(cd "$(dirname "$0")" && pwd)
STEPS=$HERE/../../tools/ci/windows
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export RUNNER_TEMP=$work/runner GITHUB_ENV=$work/env GITHUB_STEP_SUMMARY=$work/summary
mkdir -p "$RUNNER_TEMP"
unset LPG_CI_LAUNCHER

status=0
fail() {
    echo "FAIL: $*"
    status=1
}
# step WHAT CODE TEXT SCRIPT [ARGUMENT...]: the script, as the job runs it,
# exits with CODE and says TEXT. Its output goes to a file, not a pipe: under
# Wine a process that outlived its parent would keep a pipe open.
step() {
    local what=$1 want=$2 text=$3 code
    shift 3
    python3 "$STEPS/$1" "${@:2}" >"$work/output" 2>&1
    code=$?
    if [ "$code" = "$want" ] && grep -aqF -- "$text" "$work/output"; then
        echo "ok: $what: exit code $code, $(grep -aF -m1 -- "$text" "$work/output" | sed 's/^FAIL: //')"
    else
        fail "$what: exit code $code, expected $want and \"$text\"; the script said:"
        tail -n 20 "$work/output" | sed 's/^/    /'
    fi
}

# Unpacked as the job does it: the record is the zip's SHA-256, as
# sha256sum writes it; KIT and RECORD go to the steps after it.
step "the kit unpacked" 0 "ok: the kit" unpack.py "$ZIP" wine
KIT=$(sed -n 's/^KIT=//p' "$GITHUB_ENV")
RECORD=$(sed -n 's/^RECORD=//p' "$GITHUB_ENV")
if [[ $KIT == *"/самопроверка lpg/"* ]] && [ -f "$KIT/run-tests.cmd" ] && [ "$RECORD" = "$RUNNER_TEMP/ran/wine.sha256" ] &&
    [ "$(cat "$RECORD" 2>/dev/null)" = "$(sha256sum "$ZIP" | sed 's/ .*/  lpg-density-selftest.zip/')" ]; then
    echo "ok: the kit unpacked into a folder with a space and Cyrillic letters, its SHA-256 recorded"
else
    fail "after unpacking: KIT=$KIT, RECORD=$RECORD holding $(cat "$RECORD" 2>/dev/null)"
    exit 1
fi

# The programs the facts need; the kit's exit code is the step's.
step "run-tests.cmd" 0 "run-tests.cmd: exit code 0" run_kit.py "$KIT" model_test.exe process_test.exe
last=$(sed '1s/^\xEF\xBB\xBF//' "$KIT/result.txt" 2>/dev/null | tr -d '\r' | tail -n 1)
[ "$last" = "2 passed, 0 failed" ] || fail "run-tests.cmd: result.txt ends with \"$last\", not \"2 passed, 0 failed\""
cp -r "$KIT" "$work/copy"
step "run-tests.cmd with a program that fails" 1 "run-tests.cmd: exit code 1" run_kit.py "$work/copy" no_such_test.exe
rm -rf "$work/copy"

# result.txt as each image writes it, from the real one: Windows' words for
# the processor, no Wine, and the error mode's case run, not skipped.
as_image() {
    sed -e "1s/^\(.\?\)Windows: .*/\1Windows: 10.0.26100 24H2 ($*)/" -e 's/^Wine: .*/Wine: no/' \
        -e '/^SKIPPED process_test\.exe: StartedByTheKit\./d' -e 's/^\(==== process_test\.exe passed\), 1 skipped/\1/'
}
# Each fault on its own.
keep_the_skip() { as_image "x64, WOW64" | sed '/^==== process_test\.exe passed/a SKIPPED process_test.exe: StartedByTheKit.HasTheRunnersErrorModeWithoutErrorBoxes'; }
under_wine() { as_image "x64, WOW64" | sed 's/^Wine: no/Wine: 9.0/'; }
process_test_failed() { as_image "x64, WOW64" | sed 's/^==== process_test\.exe passed/==== process_test.exe FAILED: exit code 1/'; }
without_process_test() { sed '/^==== process_test\.exe passed/d'; }
left_the_run() { as_image "x64, WOW64" | without_process_test; }
# what | image | how result.txt is made from the real one | exit code | what the script says
cases=(
    "Wine's own facts|wine|cat|0|ok: wine: Windows: "
    "Wine's facts taken for Windows Server 2022's|windows-2022|cat|1|not one that matches 'Windows: [0-9]+\.[0-9]+\.[0-9]+( [^()]+)? \(x64, WOW64\)'"
    "x64 with WOW64 on Windows Server 2022|windows-2022|as_image x64, WOW64|0|ok: windows-2022: Windows: 10.0.26100 24H2 (x64, WOW64), Wine: no"
    "x64 with WOW64 on Windows Server 2025|windows-2025|as_image x64, WOW64|0|ok: windows-2025"
    "ARM64 under emulation on Windows 11 ARM|windows-11-arm|as_image ARM64, WOW64 emulation|0|ok: windows-11-arm: Windows: 10.0.26100 24H2 (ARM64, WOW64 emulation)"
    "x64 where ARM64 is expected|windows-11-arm|as_image x64, WOW64|1|not one that matches"
    "ARM64 where x64 is expected|windows-2025|as_image ARM64, WOW64 emulation|1|not one that matches"
    "a 32-bit Windows where x64 is expected|windows-2022|as_image x86, native|1|not one that matches"
    "the error mode's case skipped on Windows|windows-2022|keep_the_skip|1|the error mode's case skipped itself"
    "Wine where Windows is expected|windows-2022|under_wine|1|no line that matches 'Wine: no'"
    "the process test failed|windows-2022|process_test_failed|1|no line '==== process_test.exe passed'"
    "the process test left the run|windows-2022|left_the_run|1|no line '==== process_test.exe passed'"
    "the process test left Wine's run|wine|without_process_test|1|no line '==== process_test.exe passed'"
    "the error mode's case run under Wine|wine|as_image x86, native|1|did not skip itself"
    "no result.txt|windows-2022|false|1|no result.txt"
    "an image the table does not know|windows-2019|cat|1|usage: facts.py KIT IMAGE"
)
for case in "${cases[@]}"; do
    IFS='|' read -r what image make code text <<<"$case"
    rm -rf "$work/facts" && mkdir "$work/facts"
    # shellcheck disable=SC2086 # the command and its words
    $make <"$KIT/result.txt" >"$work/facts/result.txt" 2>/dev/null || rm -f "$work/facts/result.txt"
    step "the facts: $what" "$code" "$text" facts.py "$work/facts" "$image"
done

# A stand-in for "cmd /c" that runs the kit under Wine, then spoils what it
# did as LPG_CI_FAULT says.
cat >"$work/cmd.sh" <<'SH'
wine cmd /c "$@"
code=$?
case $LPG_CI_FAULT in
exit-0) exit 0 ;;
exit-1) exit 1 ;;
crashed) sed -i 's/exit code 0xC0000135 (a DLL was not found)/crashed: exit code 0xC0000005 (access violation)/' result.txt ;;
timed-out) sed -i 's/: the kit needs something .*/: timed out after 120 s (LPG_TEST_DEADLINE)/' result.txt ;;
no-result) rm result.txt ;;
esac
exit $code
SH
# spoilt FAULT WHAT CODE TEXT SCRIPT...: as step, with the kit spoilt by
# FAULT.
spoilt() { LPG_CI_LAUNCHER="bash $work/cmd.sh" LPG_CI_FAULT=$1 step "${@:2}"; }

# A program without its DLL: the kit's failure, exit code 1 with its line, is
# the step's success.
want_line="exit code 1, expected 1 and the line: FAILED  without-its-dll.exe: the kit needs something this Windows lacks"
step "without its DLL" 0 "ok: ended at once" without_dll.py "$KIT"
spoilt exit-0 "without its DLL, but exit code 0" 1 "exit code 0, expected 1" without_dll.py "$KIT"
spoilt crashed "without its DLL, reported as a crash" 1 "$want_line" without_dll.py "$KIT"
spoilt timed-out "without its DLL, reported as timed out (a box that waited)" 1 "$want_line" without_dll.py "$KIT"
spoilt no-result "without its DLL, no result.txt" 1 "$want_line" without_dll.py "$KIT"

# The UI language apart from the formats. Wine's UI language follows LANG;
# the formats, which Windows answers on the runner, are given here.
step "the UI language apart from the formats" 0 "ok: with the formats ru-RU the UI language reads en-US" \
    ui_language.py "$KIT" ru-RU en-US
step "the UI language taken for another" 1 "expected 0 and the line 'UI language: ru-RU'" \
    ui_language.py "$KIT" de-DE ru-RU
step "the formats not apart from the UI language" 1 "the formats and the UI language are both en-US" \
    ui_language.py "$KIT" en-US en-US
spoilt exit-1 "the UI language, with the kit failed" 1 "exit code 1, expected 0" ui_language.py "$KIT" ru-RU en-US

# The summary: the end of result.txt, or that there is none.
step "the summary" 0 "2 passed, 0 failed" summary.py "$KIT" wine
if grep -qx '### Self-test kit on wine' "$GITHUB_STEP_SUMMARY" && grep -qx '2 passed, 0 failed' "$GITHUB_STEP_SUMMARY" &&
    [ "$(grep -c '^```$' "$GITHUB_STEP_SUMMARY")" = 2 ]; then
    echo "ok: the summary holds the end of result.txt"
else
    fail "the summary holds:"
    sed 's/^/    /' "$GITHUB_STEP_SUMMARY" 2>/dev/null
fi
: >"$GITHUB_STEP_SUMMARY"
step "the summary without result.txt" 0 "No result.txt was written." summary.py "$work" wine
grep -qx 'No result.txt was written.' "$GITHUB_STEP_SUMMARY" || fail "the summary without result.txt does not say so"
exit $status
