#!/usr/bin/env bash
# The build that the kit's runner names before the PC's facts: the version,
# the commit in the words of BUILDINFO.txt, and the SHA-256 of the calculator
# packed beside it, as C++ constants. Run at every build, since a commit
# changes no file the build knows of; the file is written only when its text
# changes, so that the runner is rebuilt only then. The commit fills an array
# of a fixed size, so that kits of the same sources differ in those bytes
# alone whatever the commit's words.
#
# usage: kit_build_id.sh VERSION CALCULATOR.exe OUTPUT.cpp
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$ROOT/tools/build_info.sh"

commit=$(source_commit)
digest=$(sha256sum "$2" | cut -d' ' -f1)
# Each text goes into a C++ string as it is.
for text in "$1" "$commit"; do
    case $text in *[!-a-zA-Z0-9.,:\ \(\)]*)
        echo "kit_build_id.sh: '$text' is not plain text for a C++ string" >&2
        exit 1
        ;;
    esac
done
text="// Written by tools/kit_build_id.sh at each build.
#include \"kit_build.h\"

const wchar_t KIT_VERSION[] = L\"$1\";
const wchar_t KIT_COMMIT[COMMIT_SIZE] = L\"$commit\";
const char CALCULATOR_SHA256[] = \"$digest\";"
if [ ! -f "$3" ] || [ "$(cat "$3")" != "$text" ]; then
    printf '%s\n' "$text" >"$3"
fi
