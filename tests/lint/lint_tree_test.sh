#!/usr/bin/env bash
# The lint of a tree (tools/lint/lint_tree.sh) fails on each kind of finding,
# and names the file and line of it: small trees, each a clean one with one
# fault planted. The faults are the broken files beside this script, each at
# the line its opening comment gives, and the run: steps of shells.yml and
# shells-default.yml, each finding on a line marked "# finding".
#
# usage: lint_tree_test.sh PROJECT_ROOT
set -u
export PYTHONDONTWRITEBYTECODE=1

ROOT=$(cd "${1:?usage: lint_tree_test.sh PROJECT_ROOT}" && pwd)
HERE=$ROOT/tests/lint
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# A tree with one clean file of each language the lint reads, found as the
# project's are, and the project's style files.
clean_tree() {
    mkdir -p "$1/.github/workflows" "$1/src" "$1/tools"
    cp "$ROOT/.clang-format" "$ROOT/.shellcheckrc" "$1/"
    cat >"$1/tools/driver" <<'CLEAN'
#!/usr/bin/env bash
printf '%s\n' "$@"
CLEAN
    cat >"$1/tools/step.sh" <<'CLEAN'
#!/usr/bin/env bash
echo "$0"
CLEAN
    cat >"$1/src/twice.cpp" <<'CLEAN'
int twice(int n) {
    return 2 * n;
}
CLEAN
    cat >"$1/tools/twice.py" <<'CLEAN'
def twice(n):
    return 2 * n
CLEAN
    cat >"$1/.github/workflows/clean.yml" <<'CLEAN'
name: clean
on: push
jobs:
  build:
    runs-on: ubuntu-24.04
    steps:
      - run: echo "$GITHUB_SHA"
CLEAN
}

# lint DIR: the lint's output in $output, its exit code in $code; the clean
# tree's driver named, as lint.sh names the project's.
lint() {
    output=$(bash "$ROOT/tools/lint/lint_tree.sh" "$1" tools/driver 2>&1)
    code=$?
}

# The findings that name a file other than the one planted.
others() {
    grep -E '^[^ ]+:[0-9]+:' <<<"$output" | grep -Fv "$1:"
}

dir=$work/clean
clean_tree "$dir"
lint "$dir"
[ $code -eq 0 ] || fail "the clean tree: exit code $code, 0 expected:"$'\n'"$output"

# BROKEN FILE | WHERE IN THE TREE: a copy by its own name, and one without
# its extension, found by its first line.
while IFS='|' read -r broken at; do
    source=$HERE/broken/$broken
    comment=$(sed -n '1,3p' "$source")
    if [[ $comment =~ Rejected\ by\ shellcheck:\ (SC[0-9]+)\ at\ line\ ([0-9]+) ]]; then
        want="^$at:${BASH_REMATCH[2]}:[0-9]+: .*\\[${BASH_REMATCH[1]}\\]"
    elif [[ $comment =~ Rejected\ by\ (clang-format|pyflakes):\ line\ ([0-9]+) ]]; then
        want="^$at:${BASH_REMATCH[2]}:[0-9]+: "
    else
        fail "$broken says at no line what must reject it"
        continue
    fi
    dir=$work/${at//\//_}
    clean_tree "$dir"
    cp "$source" "$dir/$at"
    lint "$dir"
    if [ $code -ne 1 ] || ! grep -Eq "$want" <<<"$output" || [ -n "$(others "$at")" ]; then
        fail "$at (a copy of $broken): exit code $code, 1 expected with a line matching $want and no other finding, got:"
        sed 's/^/    /' <<<"$output"
    else
        echo "ok: $at rejected: $(grep -Em1 "$want" <<<"$output")"
    fi
done <<'EOF'
misformatted.cpp|src/misformatted.cpp
unquoted.sh|tools/unquoted.sh
unquoted.sh|tools/unquoted
undefined.py|tools/undefined.py
undefined.py|tools/undefined
EOF

# A scan that finds nothing of a language, or misses the driver, passes on
# anything: so it must fail.
while IFS='|' read -r removed want; do
    dir=$work/without-${removed//\//_}
    clean_tree "$dir"
    rm "$dir/$removed"
    lint "$dir"
    if [ $code -ne 1 ] || ! grep -Fqx "FAIL: $want" <<<"$output"; then
        fail "a tree without $removed: exit code $code, 1 expected with \"$want\", got:"
        sed 's/^/    /' <<<"$output"
    else
        echo "ok: a tree without $removed: $want"
    fi
done <<'EOF'
src/twice.cpp|no C++ file found
tools/twice.py|no Python file found
tools/driver|the scan did not find tools/driver among the files it checks
EOF

# The workflows: each finding at its marked line, none elsewhere; and a
# quoting finding at the very column of the $1 it names.
dir=$work/workflows
clean_tree "$dir"
cp "$HERE/shells.yml" "$HERE/shells-default.yml" "$dir/.github/workflows/"
lint "$dir"
[ $code -eq 1 ] || fail "the workflows' steps: exit code $code, 1 expected"
for workflow in shells.yml shells-default.yml; do
    file=.github/workflows/$workflow
    want=$(grep -n ' # finding$' "$dir/$file" | cut -d: -f1 | paste -sd' ')
    got=$(grep -E "^$file:[0-9]+:" <<<"$output" | cut -d: -f2 | sort -nu | paste -sd' ')
    if [ "$want" != "$got" ]; then
        fail "$file: findings expected at lines $want, but found at ${got:-none}:"
        sed 's/^/    /' <<<"$output"
    else
        echo "ok: $file: findings at lines $want"
    fi
    while IFS=: read -r _ line column _; do
        expected=$(sed -n "${line}p" "$dir/$file" | awk '{ print index($0, "$1") }')
        [ "$column" = "$expected" ] || fail "$file:$line: SC2086 named at column $column, but its \$1 is at $expected"
    done < <(grep -E "^$file:[0-9]+:[0-9]+: .*\\[SC2086\\]" <<<"$output")
done

# The whole lint fails when either of its halves does: lint.sh beside
# stand-ins for them that exit as each case says.
for case in "0 0 0" "1 0 1" "0 1 1" "2 0 1"; do
    read -r workflows tree want <<<"$case"
    dir=$work/halves-$workflows-$tree
    mkdir -p "$dir/tools/lint"
    cp "$ROOT/tools/lint/lint.sh" "$dir/tools/lint/"
    printf 'exit %s\n' "$workflows" >"$dir/tools/lint/lint_workflows.sh"
    printf 'exit %s\n' "$tree" >"$dir/tools/lint/lint_tree.sh"
    bash "$dir/tools/lint/lint.sh" "$work/no-modules" >/dev/null 2>&1
    code=$?
    if [ $code -eq "$want" ]; then
        echo "ok: lint.sh exits $code when the workflows' check exits $workflows and the tree's $tree"
    else
        fail "lint.sh exits $code when the workflows' check exits $workflows and the tree's $tree, not $want"
    fi
done

[ $failures -eq 0 ]
