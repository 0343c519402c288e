#!/usr/bin/env bash
# In one build folder, an edit to a file the resource script pulls in must
# reach the next build of the program, and undoing it must give back the
# first program's bytes. The make tool's own scan sees only #include lines,
# not the files the script names as resources. An edit to the presets must
# reach the existing build folder at the next ./lpg, which runs CMake's
# configure step before every build. Every build goes through ./lpg kit, as a
# developer's would, in a copy of the sources, so the tree's own build stays
# as it is.
#
# usage: rebuild_test.sh SOURCE_DIR WIN32_BUILD
# with the Windows build's folder relative to SOURCE_DIR; the program lies at
# its top.
set -euo pipefail

SOURCE=$1
WIN32_BUILD=$2
PROGRAM=$WIN32_BUILD/lpg-density.exe
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

. "$(dirname "$0")/copy_sources.sh"
copy_sources "$SOURCE" "$WIN32_BUILD" "$WORK/sources"
cd "$WORK/sources"

build() {
    ./lpg kit >"$WORK/lpg.log" 2>&1 || {
        echo "FAIL: ./lpg kit failed:"
        sed 's/^/    /' "$WORK/lpg.log"
        exit 1
    }
}
program() { sha256sum "$PROGRAM" | cut -d' ' -f1; }

build
original=$(program)
echo "first build: $original"
status=0

# Each edit is undone by copying the file back, which leaves it newer than
# the program: the build must run again and give the first bytes.
try_edit() {
    local file=$1 what=$2
    shift 2
    cp -p "$file" "$WORK/saved"
    "$@" "$file"
    build
    local edited
    edited=$(program)
    if [ "$edited" = "$original" ]; then
        echo "FAIL: after an edit to $file ($what) the build gave the same program"
        status=1
    else
        echo "edited $file ($what): $edited"
    fi
    cp "$WORK/saved" "$file"
    build
    if [ "$(program)" != "$original" ]; then
        echo "FAIL: with $file as it was the build did not give the first program back"
        status=1
    fi
}

comment_in_manifest() { sed -i 's|</assembly>|  <!-- edited -->\n</assembly>|' "$1"; }
# The first colour of the icon's palette, made another.
recolour_icon() { printf '\x10' | dd of="$1" bs=1 seek=62 conv=notrunc status=none; }

try_edit res/lpg-density.manifest.in "a comment" comment_in_manifest
try_edit res/flame.ico "a colour" recolour_icon

# A cache variable added to the win32 preset appears in the existing cache.
python3 - <<'PY'
import json
with open("CMakePresets.json") as f:
    presets = json.load(f)
for preset in presets["configurePresets"]:
    if preset["name"] == "win32":
        preset.setdefault("cacheVariables", {})["LPG_REBUILD_TEST_MARK"] = "edited"
with open("CMakePresets.json", "w") as f:
    json.dump(presets, f, indent=2)
PY
build
if grep -q '^LPG_REBUILD_TEST_MARK:[A-Z]*=edited$' "$WIN32_BUILD/CMakeCache.txt"; then
    echo "the edited preset reached the existing build folder"
else
    echo "FAIL: a cache variable added to the preset did not reach $WIN32_BUILD/CMakeCache.txt at ./lpg kit"
    status=1
fi

[ $status -eq 0 ] && echo "every edit reached the program, and every undo gave the first bytes back"
exit $status
