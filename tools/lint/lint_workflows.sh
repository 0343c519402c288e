#!/usr/bin/env bash
# The workflow files as GitHub will read them, by two checkers: actionlint,
# which knows expressions, contexts, runner labels and job graphs, and
# action-validator, which holds each file to the workflow's JSON schema.
# Neither finds any problem in any workflow. What neither knows of the
# actions (each pinned by commit, on Node 24, given only its own inputs) goes
# through check_actions.py, and Dependabot's configuration, which neither
# reads, through check_dependabot.py, both beside this script.
#
# Each broken file in tests/lint/broken must be rejected by every checker
# that its opening comment names ("# CHECKER rejects: TEXT"), and only for
# that fault: each problem the checker prints contains TEXT. So each check is
# known to fail when a file is wrong.
#
# usage: lint_workflows.sh NODE_MODULES   (where the pinned checkers are)
set -u
export PYTHONDONTWRITEBYTECODE=1

MODULES=$(realpath "$1")
HERE=$(cd "$(dirname "$0")" && pwd)
cd "$HERE/../.." || exit 2

# Each prints one line per problem and exits 1 when there is any, 0 when
# there is none, 2 when it could not check.
check() {
    case $1 in
    actionlint) node "$HERE/actionlint.cjs" "$MODULES" "${@:2}" ;;
    action-validator) node "$HERE/action_validator.cjs" "$MODULES" "${@:2}" ;;
    workflow-check) python3 "$HERE/check_actions.py" "${@:2}" ;;
    dependabot-check) python3 "$HERE/check_dependabot.py" "${@:2}" ;;
    *)
        echo "no checker called $1"
        return 2
        ;;
    esac
}

status=0
must_pass() {
    local checker=$1 output code
    output=$(check "$@" 2>&1)
    code=$?
    if [ $code -eq 0 ]; then
        echo "ok: $checker: no problem in ${*:2}"
    else
        echo "FAIL: $checker: exit code $code on ${*:2}:"
        echo "${output:-    no problem named}" | sed 's/^/    /'
        status=1
    fi
}

shopt -s nullglob
workflows=(.github/workflows/*.yml .github/workflows/*.yaml)
if [ ${#workflows[@]} -eq 0 ]; then
    echo "FAIL: no workflow file in .github/workflows"
    status=1
else
    must_pass actionlint "${workflows[@]}"
    must_pass action-validator "${workflows[@]}"
    must_pass workflow-check "${workflows[@]}"
fi
must_pass dependabot-check .github/dependabot.yml

broken=(tests/lint/broken/*.yml)
[ ${#broken[@]} -gt 0 ] || {
    echo "FAIL: no broken file to reject"
    status=1
}
for file in "${broken[@]}"; do
    expected=$(sed -n '/^#/!q; s/^# \([a-z-]*\) rejects: \(.*\)$/\1|\2/p' "$file")
    [ -n "$expected" ] || {
        echo "FAIL: $file names no checker that must reject it"
        status=1
    }
    while IFS='|' read -r checker text; do
        [ -n "$checker" ] || continue
        output=$(check "$checker" "$file" 2>&1)
        code=$?
        problems=$(printf '%s\n' "$output" | grep -c .)
        wrong=$(printf '%s\n' "$output" | grep . | grep -Fvc -- "$text")
        if [ $code -eq 1 ] && [ "$problems" -gt 0 ] && [ "$wrong" -eq 0 ]; then
            echo "ok: $checker: $file rejected: $(printf '%s\n' "$output" | sed -E "s|^$file:([0-9]+:)* *||")"
        else
            echo "FAIL: $checker: $file: exit code $code (1 expected), expected only problems with \"$text\", got:"
            echo "${output:-nothing}" | sed 's/^/    /'
            status=1
        fi
    done <<<"$expected"
done
exit $status
