#!/usr/bin/env bash
# What a user downloads, made by ./lpg dist in two copies of the sources in
# different folders, taken from the tree as it is: one as a downloaded
# archive of the sources (no version control), one as a git checkout. The
# program and the program's zip are the same bytes in both, and so is the kit
# but for the commit its runner names, which is the one BUILDINFO.txt names;
# so no folder of the machine is inside them, and neither the program nor a
# test program holds its build folder; BUILDINFO.txt differs in nothing but
# the source it names. What else the download must be is dist_test's.
#
# usage: reproducible_build.sh SOURCE_DIR WIN32_BUILD VERSION
# (WIN32_BUILD relative to SOURCE_DIR, as the presets put it in every copy)
set -u

SOURCE=$1
WIN32_BUILD=$2
VERSION=$3
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
A=$WORK/a
B=$WORK/somewhere/else/entirely
PROGRAM=$WIN32_BUILD/lpg-density.exe
PROGRAM_ZIP=build/dist/lpg-density-$VERSION.zip
KIT_ZIP=build/dist/lpg-density-selftest-$VERSION.zip
INFO=build/dist/BUILDINFO.txt

status=0
fail() {
    echo "FAIL: $*"
    status=1
}

. "$(dirname "$0")/copy_sources.sh"
for copy in "$A" "$B"; do
    copy_sources "$SOURCE" "$WIN32_BUILD" "$copy"
done
git -C "$B" init -q
git -C "$B" add -A
git -C "$B" -c user.name=test -c user.email=test@example.org -c commit.gpgsign=false commit -q --no-verify -m sources
for copy in "$A" "$B"; do
    (cd "$copy" && ./lpg dist) >"$WORK/lpg.log" 2>&1 || {
        echo "FAIL: ./lpg dist failed in $copy:"
        sed 's/^/    /' "$WORK/lpg.log"
        exit 1
    }
done

for file in "$PROGRAM" "$PROGRAM_ZIP"; do
    first=$(sha256sum "$A/$file" | cut -d' ' -f1)
    second=$(sha256sum "$B/$file" | cut -d' ' -f1)
    echo "$file: $first, $second"
    [ "$first" = "$second" ] || fail "the two builds of $file differ"
done
source_line() { sed -n 's/^Source: //p' "$1/$INFO"; }
python3 "$(dirname "$0")/same_kit.py" "the two builds of $KIT_ZIP" "$A/$KIT_ZIP" "$(source_line "$A")" \
    "$B/$KIT_ZIP" "$(source_line "$B")" || status=1
for dir in "$A" "$B"; do
    for file in "$PROGRAM" "$WIN32_BUILD/tests/windows/dialog_test.exe"; do
        ! grep -q -a -F "$dir" "$dir/$file" || fail "$file holds its build folder $dir"
    done
done
diff <(grep -v '^Source: ' "$A/$INFO") <(grep -v '^Source: ' "$B/$INFO") >/dev/null ||
    fail "BUILDINFO.txt differs in more than the source between the two copies"

[ $status -eq 0 ] && echo "the builds are identical"
exit $status
