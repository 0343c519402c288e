#!/usr/bin/env bash
# The self-test kit as a tester uses it on a Windows PC: unpacked into a folder
# whose path has spaces, Cyrillic letters and ".zip" (outside the temporary
# folder, so an unpacked kit all the same) and run with cmd in a fresh Wine
# prefix, with input that is not a console and never ends, so that a run that
# waited for a key would never end, and none may offer to wait. Each answer a
# tester gets is checked as the tester gets it; the rules behind them are
# tried case by case in runner_rules_test. Each run has a limit a few times
# its normal length (seconds), and the first run over its limit ends the
# test. Needs DISPLAY.
#
# usage: kit_test.sh KIT.zip STANDIN.exe VERSION
set -u

ZIP=$1
STANDIN=$2
VERSION=$3
WORK=$(mktemp -d)
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/tools/wine_prefix.sh"
wine_env "$WORK/prefix"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
# Input that never ends and never brings a key: a pipe held open, read by nobody.
mkfifo "$WORK/idle"
exec 3<>"$WORK/idle"
finish() {
    exec 3>&-
    wineserver -k >/dev/null 2>&1
    rm -rf "$WORK"
}
trap finish EXIT

FOLDER="$WORK/Проверка на ПК/распаковано из lpg-density-selftest.zip"
python3 -m zipfile -e "$ZIP" "$FOLDER" || exit 1
KIT=$FOLDER/lpg-density-selftest
mapfile -t PROGRAMS < <(tr -d '\r' <"$KIT/test-programs.txt" | grep -v -e '^#' -e '^$')
UNPACKED=$(cd "$KIT" && ls)

# A desktop of the virtual screen's size: without a window manager, Wine
# would wait two seconds for each window. A crash must not wait for a click.
make_wine_prefix "$WORK/prefix" desktop
# Wine 8 gives every process an elevated token, Wine 10 one that is not.
cp "$STANDIN" "$WORK/token_elevation.exe"
cp "$STANDIN" "$WORK/console_host.exe"
ELEVATED=$(wine "$WORK/token_elevation.exe" </dev/null 2>/dev/null | tr -d '\r')

status=0
fail() {
    echo "FAIL: $*"
    status=1
}
# verdict STATUS WHAT: "ok: WHAT" where STATUS is 0, else WHAT fails, with the
# last run's output.
verdict() {
    if [ "$1" = 0 ]; then
        echo "ok: $2"
    else
        fail "$2: not so; the last run's output:"
        sed 's/^/  | /' "$WORK/output" 2>/dev/null
    fi
}

# The kit holds the calculator, the runner, its script, guides and list, and
# the programs of its list.
want=$(printf '%s\n' lpg-density.exe kit_runner.exe run-tests.cmd README.txt README-en.txt test-programs.txt \
    "${PROGRAMS[@]}" | sort)
holds=1
[ "${#PROGRAMS[@]}" -gt 0 ] && [ "$(sort <<<"$UNPACKED")" = "$want" ] && holds=0
verdict $holds "the kit holds the calculator, the runner, its files and ${PROGRAMS[*]} ($(tr '\n' ' ' <<<"$UNPACKED"))"

# run_kit SECONDS FOLDER COMMAND [ARGUMENT...]: cmd /c COMMAND in FOLDER, with
# CONSOLE before it when set; its output in $WORK/output, its exit code in
# $code. A run that takes longer than SECONDS is ended and fails.
run_kit() {
    local limit=$1 folder=$2
    shift 2
    # Into a file, not a pipe: under Wine a process that outlived its parent
    # would keep a pipe open.
    (cd "$folder" && timeout "$limit" wine ${CONSOLE:+"$CONSOLE"} cmd /c "$@" <&3 >"$WORK/raw" 2>&1)
    code=$?
    tr -d '\r' <"$WORK/raw" >"$WORK/output"
    if [ "$code" = 124 ]; then
        fail "the run of $* did not end within $limit s; its output:"
        tail -n 20 "$WORK/output" | sed 's/^/  | /'
        exit 1
    fi
    ! grep -a -q "Press any key" "$WORK/output" || fail "the run of $* offered to wait for a key, without a window of its own"
}
# The lines of a file the runner wrote, without the byte order mark and
# Windows' line ends.
lines() {
    sed '1s/^\xEF\xBB\xBF//' "$1" | tr -d '\r'
}
# The summary: each failed and skipped program, then the count.
summary() {
    lines "$1" | grep -a -E '^(FAILED  |SKIPPED |[0-9]+ passed, [0-9]+ failed$)'
}
# check WHAT WANT_CODE WANT_SUMMARY: the summary shown, and the one in
# result.txt, are WANT_SUMMARY, and the exit code is WANT_CODE.
check() {
    local what=$1 want_code=$2 want=$3 shown written
    shown=$(summary "$WORK/output")
    written=$(summary "$KIT/result.txt" 2>/dev/null)
    if [ "$shown" = "$want" ] && [ "$written" = "$want" ] && [ "$code" = "$want_code" ]; then
        echo "ok: $what: exit code $code, summary:"
        sed 's/^/    /' <<<"$shown"
    else
        fail "$what: exit code $code, expected $want_code; the summary expected, shown and in result.txt:"
        printf '%s\n--\n' "$want" "$shown" "$written" | sed 's/^/    /'
        echo "  each failed assertion, then the end of the output:"
        grep -a -A6 ': Failure$' "$WORK/output" | head -n 80 | sed 's/^/  | /'
        tail -n 40 "$WORK/output" | sed 's/^/  | /'
    fi
}
# check_facts WHAT NAME=PATTERN...: the output and result.txt open with the
# head that tools/kit_report.py reads, the facts' one reader, and each fact
# NAME (its names are the reader's) matches PATTERN whole. Unless a PATTERN
# says otherwise, the head names this build and its own calculator, and
# Wine's facts: its processor has SSE2, and its token is elevated as it says
# itself.
check_facts() {
    local what=$1 file facts want name value faults
    shift
    local -A wants=([kit_version]=$VERSION [commit]=$COMMIT [calculator_sha256]=$CALCULATOR_SHA256
        [calculator]='the one this kit was built with' [sse2]=yes [wine]='[0-9]+\.[0-9]+.*' [elevated]=$ELEVATED)
    for want in "$@"; do wants[${want%%=*}]=${want#*=}; done
    for file in "$WORK/output" "$KIT/result.txt"; do
        if ! facts=$(python3 "$ROOT/tools/kit_report.py" "$file" 2>&1); then
            fail "$what: ${file##*/} does not open with the facts: $facts"
            lines "$file" | head -n 13 | sed 's/^/  | /'
            continue
        fi
        faults=
        for name in "${!wants[@]}"; do
            value=$(sed -n "s/^$name=//p" <<<"$facts")
            [[ $value =~ ^(${wants[$name]})$ ]] || faults+="    $name is '$value', not '${wants[$name]}'"$'\n'
        done
        if [ -z "$faults" ]; then
            echo "ok: $what: ${file##*/} opens with the facts"
            lines "$file" | head -n 12 | sed 's/^/    /'
        else
            fail "$what: ${file##*/}'s facts:"$'\n'"${faults%$'\n'}"
            lines "$file" | head -n 12 | sed 's/^/  | /'
        fi
    done
}
# The build as this checkout has it, the kit's calculator as unpacked.
COMMIT='unknown \(.*\)'
if head=$(git -C "$ROOT" rev-parse HEAD 2>/dev/null); then
    COMMIT="$head(, with changes that are not committed)?"
fi
CALCULATOR_SHA256=$(sha256sum "$KIT/lpg-density.exe" | cut -d' ' -f1)

# The whole kit, as on a Russian PC and as on another: every program passed,
# the facts with each locale's code pages, result.txt in UTF-8 with its byte
# order mark.
for locale in ru_RU.UTF-8 C.UTF-8; do
    export LANG=$locale LC_ALL=$locale
    run_kit 120 "$KIT" run-tests.cmd
    # Cases a program skipped are named in the summary, and are no failure here.
    skipped=$(summary "$WORK/output" | grep '^SKIPPED ')
    check "the whole kit under $locale" 0 "$(printf '%s\n' "$skipped" "${#PROGRAMS[@]} passed, 0 failed" | grep -v '^$')"
    grep -a -qx 'Deadline per program: 600 s\.' "$WORK/output" || fail "the whole kit's deadline is not the guide's 10 minutes"
    if [ $locale = ru_RU.UTF-8 ]; then
        check_facts "a Russian PC" ansi_code_page=1251 oem_code_page=866 ui_language=ru-RU dpi=96 scale_percent=100
    else
        check_facts "another PC" ansi_code_page=1252 oem_code_page=437 ui_language=en-US dpi=96 scale_percent=100
    fi
    head -c 3 "$KIT/result.txt" | cmp -s - <(printf '\xEF\xBB\xBF') || fail "result.txt does not start with UTF-8's byte order mark"
done

# Its output on a console of its own, as after a double-click on
# run-tests.cmd: result.txt holds all the same.
rm -f "$KIT/result.txt"
CONSOLE=$WORK/console_host.exe run_kit 60 "$KIT" run-tests.cmd model_test.exe
check "the output on a console" 0 "1 passed, 0 failed"

# --help and /? run nothing and write no result.txt.
for word in --help /?; do
    rm -f "$KIT/result.txt"
    run_kit 30 "$KIT" kit_runner.exe "$word"
    [ "$code" = 0 ] && head -n 1 "$WORK/output" | grep -q '^usage: kit_runner.exe \[PROGRAM\.\.\.\]' &&
        ! grep -q -E '^(====|[0-9]+ passed)' "$WORK/output" && [ ! -e "$KIT/result.txt" ]
    verdict $? "kit_runner.exe $word prints the usage, runs nothing, exit code 0 (it gave $code)"
done

# No list, or one that names no program (the same to the runner, which reads
# no list as an empty one): nothing passed is no pass.
mv "$KIT/test-programs.txt" "$WORK/"
run_kit 30 "$KIT" run-tests.cmd
check "without test-programs.txt" 1 "\
FAILED  test-programs.txt: missing, or names no program; unpack the whole zip again
0 passed, 1 failed"
printf '# The test programs run-tests.cmd runs, in this order.\r\n\r\n' >"$KIT/test-programs.txt"
run_kit 30 "$KIT" run-tests.cmd
check "with a test-programs.txt of comments alone" 1 "\
FAILED  test-programs.txt: missing, or names no program; unpack the whole zip again
0 passed, 1 failed"
mv "$WORK/test-programs.txt" "$KIT/"

# Stand-ins that crash, end with -1, meet an illegal instruction, hang (with a
# short deadline), lack their DLL (a kit program with the name of one it
# imports changed), with the runner alone told it runs on Windows XP SP3 and
# the screen at 110 dpi, which Windows shows as 115 %: each fails with its
# reason (-1 as a code, not a crash; the illegal instruction a crash, since
# the processor has SSE2; the one without its DLL a fault of the kit that
# asks for result.txt, in the runner's words).
XP_RUNNER='HKCU\Software\Wine\AppDefaults\kit_runner.exe'
DESKTOP='HKCU\Control Panel\Desktop'
wine reg add "$XP_RUNNER" /v Version /d winxp /f >/dev/null 2>&1
wine reg add "$DESKTOP" /v LogPixels /t REG_DWORD /d 110 /f >/dev/null 2>&1
names=(standin_crash.exe standin_exit_minus_one.exe standin_illegal_instruction.exe standin_hang.exe)
for name in "${names[@]}"; do cp "$STANDIN" "$KIT/$name"; done
LC_ALL=C sed 's/msvcrt\.dll/lpgnon.dll/g' "$KIT/model_test.exe" >"$KIT/standin_missing_dll.exe"
names+=(standin_missing_dll.exe)
start=$(date +%s)
LPG_TEST_DEADLINE=5 run_kit 60 "$KIT" run-tests.cmd "${names[@]}"
fault=$(summary "$WORK/output" |
    sed -n 's/^FAILED  standin_missing_dll\.exe: \([^:]*a fault of the kit[^:]*result\.txt\): .*/\1/p')
check "stand-ins that crash, end with -1, meet an illegal instruction, hang and lack their DLL" 1 "\
FAILED  standin_crash.exe: crashed: exit code 0xC0000005 (access violation)
FAILED  standin_exit_minus_one.exe: exit code -1 (0xFFFFFFFF)
FAILED  standin_illegal_instruction.exe: crashed: exit code 0xC000001D (illegal instruction)
FAILED  standin_hang.exe: timed out after 5 s (LPG_TEST_DEADLINE)
FAILED  standin_missing_dll.exe: ${fault:-(no fault of the kit that asks for result.txt)}: exit code 0xC0000135 (a DLL was not found)
0 passed, 5 failed"
check_facts "Windows XP" windows_version=5.1.2600 'windows_release=Service Pack 3' machine=x86 programs=native \
    ansi_code_page=1252 oem_code_page=437 ui_language=en-US dpi=110 scale_percent=115
# Each stand-in that started was told it runs under the runner: the one that
# crashes, the one with -1, the one with an illegal instruction, the hanging
# one and its copy. Their error mode only real Windows passes on (the Windows
# jobs of CI check that).
told=$(grep -a -c -E '^stand-in started by .*\\kit_runner\.exe, error mode 0x[0-9A-F]{4}$' "$WORK/output")
if [ "$told" = 5 ]; then
    echo "ok: the stand-ins were told they run under the runner"
else
    fail "$told of the 5 stand-ins that start were told they run under the runner (LPG_KIT_RUNNER)"
fi
wine reg delete "$XP_RUNNER" /f >/dev/null 2>&1
wine reg delete "$DESKTOP" /v LogPixels /f >/dev/null 2>&1
# The hanging stand-in's copy leaves a file two seconds after the deadline
# unless it was ended with its parent.
wait_until=$((start + 5 + 4 - $(date +%s)))
[ "$wait_until" -le 0 ] || sleep "$wait_until"
[ ! -e "$KIT/still-running.txt" ] || fail "the hanging stand-in's copy outlived the deadline"
for name in "${names[@]}" still-running.txt; do rm -f "$KIT/$name"; done

# The deadline is the one the runner says, on the path the default takes:
# with LPG_TEST_DEADLINE=6, a program that ends of itself 3 s before it
# passes, and one that would end 3 s after it is ended at it, as a hang. A
# runner whose deadline were a tenth, or ten times, of what it says fails
# one of the two; 3 s leave room for Wine to start a program on a busy
# machine, which counts inside the deadline.
deadline_names=(standin_inside_deadline.exe standin_past_deadline.exe)
for name in "${deadline_names[@]}"; do cp "$STANDIN" "$KIT/$name"; done
LPG_TEST_DEADLINE=6 run_kit 60 "$KIT" run-tests.cmd "${deadline_names[@]}"
check "a program that ends 3 s inside the deadline of 6 s, and one that would end 3 s past it" 1 "\
FAILED  standin_past_deadline.exe: timed out after 6 s (LPG_TEST_DEADLINE)
1 passed, 1 failed"
for name in "${deadline_names[@]}"; do rm -f "$KIT/$name"; done

mv "$KIT/lpg-density.exe" "$WORK/"
run_kit 60 "$KIT" run-tests.cmd process_test.exe
# Its one case that only Windows can check skips itself under Wine, and the
# summary names it once.
check "without the calculator" 1 "\
FAILED  lpg-density.exe: missing from this folder; unpack the whole zip again
FAILED  process_test.exe: exit code 1
SKIPPED process_test.exe: StartedByTheKit.HasTheRunnersErrorModeWithoutErrorBoxes
0 passed, 2 failed"
mv "$WORK/lpg-density.exe" "$KIT/"

# Another calculator where the kit's was (a program of the same name, whose
# bytes differ): the run fails, and its head names both SHA-256s.
cp "$KIT/lpg-density.exe" "$WORK/"
cp "$STANDIN" "$KIT/lpg-density.exe"
run_kit 60 "$KIT" run-tests.cmd model_test.exe
check "with another calculator" 1 "\
FAILED  lpg-density.exe: not the calculator this kit was built with; unpack the whole zip again
1 passed, 1 failed"
check_facts "another calculator" "calculator_sha256=$(sha256sum "$STANDIN" | cut -d' ' -f1)" \
    "calculator=NOT the one this kit was built with, whose SHA-256 is $CALCULATOR_SHA256"
mv "$WORK/lpg-density.exe" "$KIT/"

# Nothing written beside the programs, nor anywhere else in the folder.
left=$(cd "$FOLDER" && find . | sort)
# shellcheck disable=SC2086 # one word a file
want=$( (echo .; echo ./lpg-density-selftest; printf './lpg-density-selftest/%s\n' $UNPACKED result.txt) | sort)
holds=1
[ "$left" = "$want" ] && holds=0
verdict $holds "the folder holds what was unpacked and result.txt ($(tr '\n' ' ' <<<"$left"))"

# Copied into the temporary folder as Explorer, 7-Zip and WinRAR copy a zip's
# files to open one of them (each shape of theirs is a case of
# InTemporaryCopy in runner_rules_test), it says to unpack first, exit code
# 2, and writes no result.txt: Explorer's copy of run-tests.cmd alone, where
# the script finds no runner; 7-Zip's of the whole kit, where the runner
# refuses; and 7-Zip's in the folder that TMP names where TEMP names another,
# since the archivers take TMP first. Unpacked there into a folder whose name
# is 7-Zip's but for the case of its third letter, it is a kit like any
# other: the one program named is missing.
TEMP_WINDOWS=$(wine cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')
TEMP_FOLDER=$(winepath -u "$TEMP_WINDOWS" 2>/dev/null)
[ -d "$TEMP_FOLDER" ] || fail "no temporary folder in the prefix: '$TEMP_FOLDER'"
ONE_FILE="$TEMP_FOLDER/Temp1_lpg-density-selftest.zip/lpg-density-selftest"
mkdir -p "$ONE_FILE" && cp "$KIT/run-tests.cmd" "$ONE_FILE/"
TMP_FOLDER=$(winepath -u 'C:\tmpx' 2>/dev/null)
mkdir -p "$TMP_FOLDER" "$(winepath -u 'C:\tempx' 2>/dev/null)"
for copy in "$TEMP_FOLDER/7zO8A3B1C2D" "$TMP_FOLDER/7zO11111111" "$TEMP_FOLDER/7zip-kit"; do
    cp -r "$KIT" "$copy" && rm -f "$copy/result.txt"
done
SCRIPT="run-tests.cmd runs only in the unpacked kit" RUNNER="This is a folder inside the zip"
# Each run: the folder, its exit code, what it says, the command.
for run in "$ONE_FILE|2|$SCRIPT|run-tests.cmd" "$TEMP_FOLDER/7zO8A3B1C2D|2|$RUNNER|run-tests.cmd" \
    "$TMP_FOLDER/7zO11111111|2|$RUNNER|set TMP=C:\tmpx&& set TEMP=C:\tempx&& run-tests.cmd" \
    "$TEMP_FOLDER/7zip-kit|1|FAILED  no_such_test.exe: missing from this folder$|run-tests.cmd no_such_test.exe"; do
    IFS='|' read -r folder want says words <<<"$run"
    # shellcheck disable=SC2086 # the words of the command, split as cmd would
    run_kit 60 "$folder" $words
    [ "$code" = "$want" ] && grep -a -q "$says" "$WORK/output" && { [ "$want" = 1 ] ||
        { grep -a -q "Unpack the whole zip first" "$WORK/output" && [ ! -e "$folder/result.txt" ]; }; }
    verdict $? "$words in ${folder#"$WORK/prefix/"}: exit code $want (it gave $code), \"$says\""
done

# The archivers' other copies of the whole kit, each started by either
# command: Explorer's in a folder named after the zip (in capitals too, and
# with a GUID), 7-Zip's for a file dragged out, and WinRAR's with the kit's
# folder inside; 7-Zip's first one by the runner; Explorer's and 7-Zip's
# again with %TMP% and %TEMP% in small letters, and 7-Zip's in TMP's folder
# by the runner. Each says to unpack first, exit code 2, and writes no
# result.txt. A kit unpacked into a folder of its own in the temporary
# folder runs.
TEMP_SMALL=$(tr '[:upper:]' '[:lower:]' <<<"$TEMP_WINDOWS")
SMALL="set TMP=$TEMP_SMALL&& set TEMP=$TEMP_SMALL&&"
started=("$TEMP_FOLDER/7zO8A3B1C2D|kit_runner.exe" "$TEMP_FOLDER/7zO8A3B1C2D|$SMALL run-tests.cmd"
    "$TEMP_FOLDER/Temp2_lpg-density-selftest.zip|$SMALL run-tests.cmd"
    "$TMP_FOLDER/7zO11111111|set TMP=C:\tmpx&& set TEMP=C:\tempx&& kit_runner.exe")
# shellcheck disable=SC2016 # WinRAR names its folder with a "$"
for copy in "Temp2_lpg-density-selftest.zip" "{6F9619FF-8B86-D011-B42D-00C04FC964FF}_lpg-density-selftest.zip.9f5" \
    "Temp3_LPG-DENSITY-SELFTEST.ZIP" "7zE12345678" 'Rar$EXa5504.12345/lpg-density-selftest'; do
    mkdir -p "$(dirname "$TEMP_FOLDER/$copy")"
    cp -r "$KIT" "$TEMP_FOLDER/$copy" && rm -f "$TEMP_FOLDER/$copy/result.txt"
    started+=("$TEMP_FOLDER/$copy|run-tests.cmd" "$TEMP_FOLDER/$copy|kit_runner.exe")
done
for run in "${started[@]}"; do
    folder=${run%%|*} words=${run#*|}
    # shellcheck disable=SC2086 # the words of the command, split as cmd would
    run_kit 60 "$folder" $words
    [ "$code" = 2 ] && grep -a -q "$RUNNER" "$WORK/output" && grep -a -q "Unpack the whole zip first" "$WORK/output" &&
        [ ! -e "$folder/result.txt" ]
    verdict $? "$words in ${folder#"$WORK/prefix/"}: says to unpack first, exit code 2 (it gave $code)"
done
cp -r "$KIT" "$TEMP_FOLDER/unpacked here" && rm -f "$TEMP_FOLDER/unpacked here/result.txt"
run_kit 60 "$TEMP_FOLDER/unpacked here" run-tests.cmd model_test.exe
[ "$code" = 0 ] && [ "$(summary "$WORK/output")" = "1 passed, 0 failed" ]
verdict $? "unpacked into the temporary folder, it runs (exit code $code)"
exit $status
