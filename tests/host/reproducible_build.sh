#!/usr/bin/env bash
# Two builds of the program from clean clones in different folders must give
# the same bytes, with neither folder's path inside.
#
# usage: reproducible_build.sh SOURCE_DIR
set -euo pipefail

SOURCE=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

build_in() {
    local dir=$1
    git clone --quiet "$SOURCE" "$dir"
    (cd "$dir" && cmake --preset win32 >/dev/null && cmake --build --preset win32 --target lpg-density >/dev/null)
    sha256sum "$dir/build/win32/lpg-density.exe" | cut -d' ' -f1
}

first=$(build_in "$WORK/a")
second=$(build_in "$WORK/somewhere/else/entirely")
echo "first build:  $first"
echo "second build: $second"
status=0
if [ "$first" != "$second" ]; then
    echo "FAIL: the two builds differ"
    status=1
fi
for dir in "$WORK/a" "$WORK/somewhere/else/entirely"; do
    if grep -q -a -F "$dir" "$dir/build/win32/lpg-density.exe"; then
        echo "FAIL: the program holds its build folder $dir"
        status=1
    fi
done
[ $status -eq 0 ] && echo "the builds are identical"
exit $status
