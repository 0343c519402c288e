#!/usr/bin/env bash
# Every file of a tree by the checker of its language, each finding as
# "FILE:LINE:...": each shell script (by its name or its first line), and
# each bash or sh block of the workflows' run: steps (workflow_shell.py
# beside this script), by shellcheck; each C++ file by clang-format against
# .clang-format; each Python file (by its name or its first line) by
# pyflakes. lint.sh runs it on the project; tests/lint runs it on small trees,
# each with one fault planted.
#
# usage: lint_tree.sh ROOT [FILE...]
#
# Each FILE (relative to ROOT) must be among the files checked, as the driver
# lpg, found by its first line alone, must be in the project.
#
# Exits 1 when anything is found, 0 when nothing is.
set -u
export LC_ALL=C.UTF-8 PYTHONDONTWRITEBYTECODE=1

HERE=$(cd "$(dirname "$0")" && pwd)
cd "${1:?usage: lint_tree.sh ROOT [FILE...]}" || exit 2
expected=("${@:2}")

status=0
heading() { printf '%s\n' "--- $*"; }

# The tree's files, without what builds and installs leave there, and
# without the files kept broken on purpose.
tree_files() {
    find . \( -path ./build -o -path ./.git -o -name node_modules -o -path ./tests/lint/broken \) -prune -o -type f -print |
        sed 's|^\./||' | sort
}

# Each file by its name, or by the program its first line names. A scan that
# found nothing of a language would pass on anything: so each must find some.
scripts=() python=() cxx=()
while IFS= read -r file; do
    case $file in
    *.sh) scripts+=("$file") ;;
    *.py) python+=("$file") ;;
    *.cpp | *.cc | *.h | *.hpp) cxx+=("$file") ;;
    *)
        first=$(head -n 1 "$file" 2>/dev/null | tr -d '\0')
        if [[ $first =~ ^#!(/usr)?/bin/(env\ )?(ba)?sh([[:space:]]|$) ]]; then
            scripts+=("$file")
        elif [[ $first =~ ^#!(/usr)?/bin/(env\ )?python3?([[:space:]]|$) ]]; then
            python+=("$file")
        fi
        ;;
    esac
done < <(tree_files)
found() {
    [ "$2" -gt 0 ] || {
        echo "FAIL: no $1 found"
        status=1
    }
}

for file in "${expected[@]}"; do
    printf '%s\n' "${scripts[@]}" "${python[@]}" "${cxx[@]}" | grep -Fqx -- "$file" || {
        echo "FAIL: the scan did not find $file among the files it checks"
        status=1
    }
done

shopt -s nullglob
workflows=(.github/workflows/*.yml .github/workflows/*.yaml)
heading "shellcheck $(shellcheck --version | sed -n 's/^version: //p'): ${#scripts[@]} scripts, and the run: steps of ${#workflows[@]} workflows"
found "shell script" ${#scripts[@]}
if [ ${#scripts[@]} -gt 0 ]; then
    shellcheck --format=gcc --external-sources --source-path=SCRIPTDIR "${scripts[@]}" || status=1
fi
if [ ${#workflows[@]} -gt 0 ]; then
    python3 "$HERE/workflow_shell.py" "${workflows[@]}" || status=1
fi

heading "$(clang-format --version | sed 's/^.*clang-format version/clang-format/'): ${#cxx[@]} C++ files against .clang-format"
found "C++ file" ${#cxx[@]}
# Each finding's first line only, not the code it quotes; its own refusal,
# as of a style file it cannot read, whole.
if [ ${#cxx[@]} -gt 0 ] && ! output=$(clang-format --dry-run --Werror "${cxx[@]}" 2>&1); then
    status=1
    grep -E '^[^ ]+:[0-9]+:[0-9]+: ' <<<"$output" || printf '%s\n' "$output"
fi

heading "pyflakes $(pyflakes3 --version | sed 's/ .*//'): ${#python[@]} Python files"
found "Python file" ${#python[@]}
if [ ${#python[@]} -gt 0 ]; then
    pyflakes3 "${python[@]}" 2>&1 || status=1
fi

exit $status
