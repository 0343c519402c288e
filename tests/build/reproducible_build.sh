#!/usr/bin/env bash
# Two builds of the program and of the self-test kit from clean copies of the
# sources in different folders must give the same bytes, with neither folder's
# path inside. The copies are taken from the tree as it is, so that a
# downloaded archive without version control works as well as a checkout.
#
# usage: reproducible_build.sh SOURCE_DIR WIN32_BUILD
# with the Windows build's folder relative to SOURCE_DIR, where the presets
# put it in every copy; the program and the kit lie at its top.
set -euo pipefail

SOURCE=$1
WIN32_BUILD=$2
PROGRAM=$WIN32_BUILD/lpg-density.exe
KIT=$WIN32_BUILD/lpg-density-selftest.zip
. "$(dirname "$0")/copy_sources.sh"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

build_in() {
    local dir=$1
    copy_sources "$SOURCE" "$WIN32_BUILD" "$dir"
    (
        cd "$dir"
        cmake --preset win32 >/dev/null
        cmake --build --preset win32 -j "$(nproc)" --target kit >/dev/null
    )
}

A=$WORK/a
B=$WORK/somewhere/else/entirely
build_in "$A"
build_in "$B"
status=0
for file in "$PROGRAM" "$KIT"; do
    first=$(sha256sum "$A/$file" | cut -d' ' -f1)
    second=$(sha256sum "$B/$file" | cut -d' ' -f1)
    echo "$file: $first, $second"
    if [ "$first" != "$second" ]; then
        echo "FAIL: the two builds of $file differ"
        status=1
    fi
done
for dir in "$A" "$B"; do
    for file in "$PROGRAM" "$WIN32_BUILD/tests/windows/dialog_test.exe"; do
        if grep -q -a -F "$dir" "$dir/$file"; then
            echo "FAIL: $file holds its build folder $dir"
            status=1
        fi
    done
done
[ $status -eq 0 ] && echo "the builds are identical"
exit $status
