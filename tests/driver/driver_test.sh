#!/usr/bin/env bash
# ./lpg test's own decisions, on stand-in build folders (presets/ beside this
# file, one CTestTestfile.cmake for each preset that holds tests): which
# presets it builds and runs, which screens it starts, and that a run fails
# when a test fails, when no test matches, or when the lint fails. The
# driver is sourced, which defines its words and runs none; what would
# install, configure, build, lint or start a screen is stubbed, and ctest is
# the real one, pointed at the stand-ins, so the names match as they do.
#
# usage: driver_test.sh SOURCE_DIR
set -u

SOURCE=$1
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
CASE=$WORK/case

result=0
fail() {
    echo "FAIL: $*"
    result=1
}

# run_driver CORES LINT FAILING NAME...: ./lpg test NAME... on a machine of
# CORES cores, with a lint that exits with LINT and the stand-ins named in
# FAILING failing. Leaves in $CASE: out (what it printed), ran, built and
# started (one line for each), exit (its status).
run_driver() {
    local cores=$1 lint_status=$2
    export LPG_FAILING=$3
    shift 3
    rm -rf "$CASE"
    mkdir -p "$CASE"
    cp -r "$HERE/presets" "$CASE/presets"
    : >"$CASE/ran"
    : >"$CASE/built"
    : >"$CASE/started"
    export LPG_RAN=$CASE/ran
    (
        # shellcheck source=../../lpg
        . "$SOURCE/lpg"
        BUILD=$CASE/build
        LPG_SCREENS=$BUILD/screens
        SCREEN_RESOURCES=$LPG_SCREENS/resources.json
        nproc() { echo "$cores"; }
        ensure_packages() { :; }
        ensure_locale() { :; }
        lint() { return "$lint_status"; }
        configure() { mkdir -p "$BUILD/$1"; }
        # A build that reads its input must not take the driver's plan.
        cmake() {
            read -r _ || true
            [ "$1" != --build ] || echo "$3" >>"$CASE/built"
        }
        ctest() {
            local args=()
            while [ $# -gt 0 ]; do
                if [ "$1" = --preset ]; then
                    args+=(--test-dir "$CASE/presets/$2")
                    shift
                else
                    args+=("$1")
                fi
                shift
            done
            command ctest "${args[@]}"
        }
        start_wine_without_screen() { echo wine >>"$CASE/started"; }
        start_test_screens() {
            echo "screens $1" >>"$CASE/started"
            mkdir -p "$LPG_SCREENS"
            screen_resources "$1" >"$SCREEN_RESOURCES"
        }
        run_tests "$@"
    ) </dev/null >"$CASE/out" 2>&1
    echo $? >"$CASE/exit"
}

words() { LC_ALL=C sort "$1" | paste -sd' '; }

# cores | lint's status | failing | status | ran | built | started | says | NAME...
CASES='
4  | 0 | | 0 | model_test | host | | all tests passed | ^model_test$
4  | 0 | | 0 | model_test model_test_win32 | host win32 | wine | | model_test
4  | 0 | | 0 | dialog_test_ru | win32 | screens 1 | | dialog_test_ru
4  | 0 | | 0 | dialog_test_c rules_test | host win32 | screens 1 | | rules_test dialog_test_c
2  | 0 | | 0 | dialog_test_c dialog_test_ru process_test | win32 | screens 1 | | dialog process
16 | 0 | | 0 | dialog_test_c dialog_test_ru process_test | win32 | screens 3 | | dialog process
4  | 0 | | 1 | | | | no test matches: zzz | zzz
4  | 0 | | 1 | | | | no test matches: zzz yyy | zzz yyy
16 | 0 | | 0 | dialog_test_c dialog_test_ru input_fuzzer model_test model_test_win32 process_test rules_test | host fuzz win32 | screens 3 wine | all tests passed |
16 | 1 | | 1 | dialog_test_c dialog_test_ru input_fuzzer model_test model_test_win32 process_test rules_test | host fuzz win32 | screens 3 wine | the lint FAILED |
4  | 0 | rules_test | 1 | rules_test | host | | FAILED rules_test | rules
16 | 0 | process_test | 1 | dialog_test_c dialog_test_ru input_fuzzer model_test model_test_win32 process_test rules_test | host fuzz win32 | screens 3 wine | FAILED process_test |
'

trim() {
    local text=$1
    text=${text#"${text%%[![:space:]]*}"}
    echo "${text%"${text##*[![:space:]]}"}"
}

while IFS='|' read -r cores lint failing want_exit want_ran want_built want_started says names; do
    cores=$(trim "$cores")
    [ -n "$cores" ] || continue
    read -r -a names <<<"$names"
    run_driver "$cores" "$(trim "$lint")" "$(trim "$failing")" "${names[@]}"
    what="./lpg test ${names[*]} (on $cores cores, the lint exiting with $(trim "$lint"), failing: '$(trim "$failing")')"
    exit_status=$(cat "$CASE/exit")
    [ "$exit_status" = "$(trim "$want_exit")" ] || fail "$what exited with $exit_status, not $(trim "$want_exit")"
    [ "$(words "$CASE/ran")" = "$(trim "$want_ran")" ] ||
        fail "$what ran '$(words "$CASE/ran")', not '$(trim "$want_ran")'"
    [ "$(paste -sd' ' "$CASE/built")" = "$(trim "$want_built")" ] ||
        fail "$what built '$(paste -sd' ' "$CASE/built")', not '$(trim "$want_built")'"
    [ "$(words "$CASE/started")" = "$(trim "$want_started")" ] ||
        fail "$what started '$(words "$CASE/started")', not '$(trim "$want_started")'"
    says=$(trim "$says")
    [ -z "$says" ] || grep -qF -- "$says" "$CASE/out" || fail "$what did not say '$says'"
    if [ $result -ne 0 ]; then
        sed 's/^/    /' "$CASE/out"
        break
    fi
done <<<"$CASES"

[ $result -eq 0 ] && echo "./lpg test builds, starts and runs what its names select, and fails on a failed test, no match or a failed lint"
exit $result
