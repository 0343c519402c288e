#!/usr/bin/env bash
# The lint of the whole tree, before any build: the workflow files by both
# workflow checkers and the project's own checks (lint_workflows.sh beside
# this script); every shell script of the tree, and every bash block of the
# workflows' run: steps, by shellcheck; every C++ file by clang-format against
# .clang-format. Each finding names its file and line ("FILE:LINE:...").
# Last, each broken script and C++ file in broken/ beside this script must be
# rejected at the line its opening comment names, so that both checks are
# known to fail on a fault.
#
# usage: lint.sh NODE_MODULES   (where the pinned workflow checkers are)
#
# Exits 1 when anything is found, 0 when nothing is.
set -u
export LC_ALL=C.UTF-8

MODULES=$1
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
cd "$ROOT" || exit 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
heading() { printf '%s\n' "--- $*"; }

# The tree's files, without what builds and installs leave there.
tree_files() {
    find . \( -path ./build -o -path ./.git -o -name node_modules -o -path ./tests/ci/broken \) -prune -o -type f -print |
        sed 's|^\./||' | sort
}

heading "workflow files: actionlint, action-validator, the pins, Dependabot, the release check"
bash "$HERE/lint_workflows.sh" "$MODULES" || status=1

# Every shell script: by its name, or by its first line.
scripts=()
while IFS= read -r file; do
    case $file in
    *.sh) scripts+=("$file") ;;
    *)
        head -n 1 "$file" 2>/dev/null | grep -Eq '^#!(/usr)?/bin/(env )?(ba)?sh' && scripts+=("$file")
        ;;
    esac
done < <(tree_files)

# The bash blocks of the workflows' run: steps, each written to a file of its
# own whose line N+1 is the block's line N, with where it came from. A step
# runs in bash when it says so, or when its job does, or, saying nothing, on
# a runner that is not Windows. An expression ${{ ... }} becomes a plain word.
blocks=()
for workflow in .github/workflows/*.yml .github/workflows/*.yaml; do
    [ -f "$workflow" ] || continue
    awk -v out="$work/block" -v workflow="$workflow" '
        function indent(s) { match(s, /^ */); return RLENGTH }
        function end_step(   shell, i) {
            if (run_count > 0) {
                shell = step_shell != "" ? step_shell : job_shell != "" ? job_shell : (job_windows ? "pwsh" : "bash")
                if (shell == "bash") {
                    blocks++
                    file = out "." blocks
                    print "#!/usr/bin/env bash" >file
                    for (i = 1; i <= run_count; i++) print run_text[i] >file
                    close(file)
                    print file "|" workflow "|" run_first "|" run_indent
                }
            }
            run_count = 0; step_shell = ""; in_run = 0
        }
        {
            line = $0
            sub(/\r$/, "", line)
            ind = indent(line)
            if (in_run) {
                if (line ~ /^ *$/ || ind >= run_indent) {
                    text = substr(line, run_indent + 1)
                    gsub(/\$\{\{[^}]*\}\}/, "GITHUB_EXPRESSION", text)
                    run_text[++run_count] = text
                    next
                }
                in_run = 0
            }
            if (line ~ /^  [A-Za-z0-9_-]+:[ \t]*$/) { end_step(); job_shell = ""; job_windows = 0; next }
            if (line ~ /^    runs-on:/ && line ~ /windows/) job_windows = 1
            if (line ~ /^        shell:/ && !in_steps) { job_shell = line; sub(/^ *shell: */, "", job_shell) }
            if (line ~ /^    steps:/) { in_steps = 1; next }
            if (line ~ /^    [A-Za-z]/) { end_step(); in_steps = 0 }
            if (!in_steps) next
            if (line ~ /^      - /) { end_step(); line = "        " substr(line, 9); ind = indent(line) }
            if (ind == 8 && line ~ /^ *shell:/) { step_shell = line; sub(/^ *shell: */, "", step_shell) }
            if (ind == 8 && line ~ /^ *run:/) {
                text = line
                sub(/^ *run: */, "", text)
                if (text ~ /^[|>][-+]?[ \t]*$/) { in_run = 1; run_indent = ind + 2; run_first = NR + 1 }
                else {
                    gsub(/\$\{\{[^}]*\}\}/, "GITHUB_EXPRESSION", text)
                    run_text[++run_count] = text; run_first = NR; run_indent = index($0, text) - 1
                }
            }
        }
        END { end_step() }
    ' "$workflow" >>"$work/blocks" || status=1
done
[ -f "$work/blocks" ] && mapfile -t blocks <"$work/blocks"

heading "shellcheck $(shellcheck --version | sed -n 's/^version: //p'): ${#scripts[@]} scripts, ${#blocks[@]} bash blocks of the workflows"
# A scan that found nothing would pass on anything.
printf '%s\n' "${scripts[@]}" | grep -qx lpg || {
    echo "FAIL: the scan for shell scripts did not find the driver, lpg"
    status=1
}
[ ${#blocks[@]} -gt 0 ] || {
    echo "FAIL: no bash block found in the workflows' run: steps"
    status=1
}
if [ ${#scripts[@]} -gt 0 ]; then
    shellcheck --format=gcc --external-sources --source-path=SCRIPTDIR "${scripts[@]}" >"$work/scripts.txt" || status=1
    cat "$work/scripts.txt"
fi
for block in "${blocks[@]}"; do
    IFS='|' read -r file workflow first indent <<<"$block"
    # Line 2 of the file is the block's first line.
    shellcheck --format=gcc --shell=bash "$file" | awk -F: -v OFS=: -v workflow="$workflow" -v first="$first" -v indent="$indent" '
        { $1 = workflow; $2 = $2 - 2 + first; $3 = $3 + indent; print }' >"$work/block.txt"
    [ -s "$work/block.txt" ] && status=1
    cat "$work/block.txt"
done

cxx=()
while IFS= read -r file; do
    case $file in
    *.cpp | *.cc | *.h | *.hpp) cxx+=("$file") ;;
    esac
done < <(tree_files)
heading "$(clang-format --version | sed 's/^.*clang-format version/clang-format/'): ${#cxx[@]} C++ files against .clang-format"
[ ${#cxx[@]} -gt 0 ] || {
    echo "FAIL: no C++ file found"
    status=1
}
if [ ${#cxx[@]} -gt 0 ]; then
    clang-format --dry-run --Werror "${cxx[@]}" 2>&1 | grep -E '^[^ ]+:[0-9]+:[0-9]+: ' >"$work/format.txt"
    [ -s "$work/format.txt" ] && status=1
    cat "$work/format.txt"
    # clang-format's own refusal, as of a style file it cannot read.
    clang-format --dry-run "${cxx[0]}" >/dev/null 2>"$work/style.txt" || {
        cat "$work/style.txt"
        status=1
    }
fi

heading "the broken files, each rejected at its line"
# must_reject FILE TEXT CHECKER...: the checker's findings name FILE at the
# line its comment gives, and contain TEXT.
must_reject() {
    local file=$1 line=$2 text=$3 output
    output=$("${@:4}" 2>&1)
    if grep -q "^$file:$line:.*$text" <<<"$output"; then
        echo "ok: $4: $file rejected: $(grep -m1 "^$file:$line:" <<<"$output")"
    else
        echo "FAIL: $4: $file: no finding at line $line with \"$text\", got:"
        echo "${output:-nothing}" | sed 's/^/    /'
        status=1
    fi
}
for file in tests/ci/broken/*.sh; do
    [ -f "$file" ] || continue
    read -r code line < <(sed -n 's/^# Rejected by shellcheck: \(SC[0-9]*\) at line \([0-9]*\)$/\1 \2/p' "$file")
    must_reject "$file" "${line:-?}" "\[${code:-?}\]" shellcheck --format=gcc "$file"
done
for file in tests/ci/broken/*.cpp; do
    [ -f "$file" ] || continue
    line=$(sed -n 's|^// Rejected by clang-format: line \([0-9]*\)$|\1|p' "$file")
    must_reject "$file" "${line:-?}" "clang-format" clang-format --dry-run --Werror "$file"
done

if [ $status -eq 0 ]; then
    echo "lint: nothing found"
else
    echo "lint: FAILED: each line above names the file and line"
fi
exit $status
