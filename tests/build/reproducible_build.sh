#!/usr/bin/env bash
# What a user downloads, made by ./lpg dist in two copies of the sources in
# different folders, taken from the tree as it is: one as a downloaded
# archive of the sources (no version control), one as a git checkout.
#   - The program's zip is the same bytes in both, so no folder of the
#     machine is inside it; so is the kit, but for the commit its runner
#     names, which is the one BUILDINFO.txt names; and the kit is the one
#     this tree built, which the tests ran, but for the commit.
#   - The guide in the program's zip is UTF-8 with a byte order mark and ends
#     every line with CR LF, so that Notepad on every Windows reads it; unzip
#     gives files that everyone may read.
#   - BUILDINFO.txt names the commit (with changes not committed, once a file
#     is edited), or says there is none; the programs the build ran and the
#     toolchain's packages at their installed versions; and nothing else that
#     differs between the copies.
#   - ./lpg kit puts the kit it built where testers take it
#     (build/lpg-density-selftest.zip), over whatever an earlier build left.
# The rest of the download's rules are the release's check, which the
# rehearsal runs.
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
PROGRAM_ZIP=lpg-density-$VERSION.zip
KIT_ZIP=lpg-density-selftest-$VERSION.zip
INFO=BUILDINFO.txt

status=0
fail() {
    echo "FAIL: $*"
    status=1
}

# In COPY, ./lpg WORD, which must pass.
lpg() {
    (cd "$1" && ./lpg "$2") >"$WORK/lpg.log" 2>&1 || {
        echo "FAIL: ./lpg $2 failed in $1:"
        sed 's/^/    /' "$WORK/lpg.log"
        exit 1
    }
}
source_line() { sed -n 's/^Source: //p' "$1/build/dist/$INFO"; }

for copy in "$A" "$B"; do
    mkdir -p "$copy"
    tar -C "$SOURCE" --exclude="./${WIN32_BUILD%%/*}" --exclude=./.git -cf - . | tar -C "$copy" -xf -
done
git -C "$B" init -q
git -C "$B" add -A
git -C "$B" -c user.name=test -c user.email=test@example.org -c commit.gpgsign=false commit -q --no-verify -m sources
commit=$(git -C "$B" rev-parse HEAD)
lpg "$A" dist
lpg "$B" dist

cmp -s "$A/build/dist/$PROGRAM_ZIP" "$B/build/dist/$PROGRAM_ZIP" || fail "the two builds of $PROGRAM_ZIP differ"
# The runner's commit fills an array of a fixed size (tools/kit_build_id.sh),
# so its words blanked, and the PE checksum that covers them, leave the kits
# of the same sources the same.
python3 - "$A/build/dist/$KIT_ZIP" "$(source_line "$A")" "$B/build/dist/$KIT_ZIP" "$(source_line "$B")" \
    "$SOURCE/$WIN32_BUILD/lpg-density-selftest.zip" <<'CHECK' || status=1
import sys
import zipfile

import pefile

RUNNER = "lpg-density-selftest/kit_runner.exe"
a, a_commit, b, b_commit, tree = sys.argv[1:]


def members(path):
    with zipfile.ZipFile(path) as kit:
        return {info.filename: kit.read(info) for info in kit.infolist()}


def blanked(kit, at):
    runner = kit[RUNNER]
    end = at
    while runner[end:end + 2] != b"\0\0":
        end += 2
    runner = runner[:at] + bytes(end - at) + runner[end:]
    checksum = pefile.PE(data=runner, fast_load=True).OPTIONAL_HEADER.get_field_absolute_offset("CheckSum")
    return dict(kit, **{RUNNER: runner[:checksum] + bytes(4) + runner[checksum + 4:]})


kits = [members(a), members(b), members(tree)]
words = [commit.encode("utf-16-le") + b"\0\0" for commit in (a_commit, b_commit)]
at = kits[0][RUNNER].find(words[0])
if at < 0 or kits[0][RUNNER].count(words[0]) != 1:
    sys.exit("FAIL: the kit's runner without git does not name the commit once as BUILDINFO.txt: " + a_commit)
if kits[1][RUNNER][at:at + len(words[1])] != words[1]:
    sys.exit("FAIL: the kit's runner in a git checkout does not name the commit BUILDINFO.txt names: " + b_commit)
kits = [blanked(kit, at) for kit in kits]
if kits[1] != kits[0]:
    sys.exit("FAIL: the two builds of the kit differ in more than the commit their runner names")
if kits[2] != kits[0]:
    sys.exit("FAIL: the kit in the download is not the kit built in " + tree + ", but for the commit")
CHECK

guide=$WORK/README.txt
unzip -p "$A/build/dist/$PROGRAM_ZIP" "lpg-density-$VERSION/README.txt" >"$guide" || fail "$PROGRAM_ZIP holds no README.txt"
head -c 3 "$guide" | cmp -s - <(printf '\xEF\xBB\xBF') || fail "README.txt does not start with the UTF-8 byte order mark"
iconv -f UTF-8 -t UTF-8 "$guide" >/dev/null 2>&1 || fail "README.txt is not UTF-8"
# A line that ends in LF alone, or a CR that no LF follows.
! grep -q -e $'[^\r]$' -e '^$' -e $'\r.' "$guide" || fail "README.txt does not end every line with CR LF alone"

umask 022
for zip in "$PROGRAM_ZIP" "$KIT_ZIP"; do
    folder=$WORK/unzipped/$zip
    mkdir -p "$folder"
    unzip -q "$A/build/dist/$zip" -d "$folder" || fail "unzip $zip"
    private=$(find "$folder" -type f ! -perm -0444 -printf '%m %P\n')
    [ -z "$private" ] || fail "unzip gives files of $zip that not everyone may read: $private"
done

info=$A/build/dist/$INFO
[ "$(source_line "$A")" = "unknown (not a git checkout)" ] || fail "without git, $INFO names the source as '$(source_line "$A")'"
[ "$(source_line "$B")" = "$commit" ] || fail "in a clean checkout, $INFO names the source as '$(source_line "$B")', not $commit"
diff <(grep -v '^Source: ' "$info") <(grep -v '^Source: ' "$B/build/dist/$INFO") >/dev/null ||
    fail "$INFO differs in more than the source between the two copies"
arch=$(dpkg --print-architecture)
for package in binutils-mingw-w64-i686 mingw-w64-i686-dev cmake python3 googletest zlib1g:"$arch"; do
    version=$(dpkg-query -W -f='${Version}' "$package")
    grep -qx "$package $version" "$info" || fail "$INFO does not list $package $version"
done
grep -q '^g++-mingw-w64-i686-[a-z0-9]* ' "$info" || fail "$INFO lists no C++ cross compiler"
# The programs the build ran, each with the package it comes from.
ran=$(sed -n '/^Programs the build ran:$/,/^$/p' "$info")
for program in 'i686-w64-mingw32-g\+\+[^,]*, from g\+\+-mingw-w64-i686-[a-z0-9]+ ' \
    'i686-w64-mingw32-windres, from binutils-mingw-w64-i686 ' 'cmake, from cmake ' 'make, from make ' 'python3[.0-9]*, from '; do
    grep -Eq "^/[^ ]*/$program" <<<"$ran" || fail "$INFO names no program like '$program' among the programs the build ran: $ran"
done
echo "# edited" >>"$B/README.md"
lpg "$B" dist
[ "$(source_line "$B")" = "$commit, with changes that are not committed" ] ||
    fail "with an edited file, $INFO names the source as '$(source_line "$B")'"

printf 'the kit of an earlier build\n' >"$A/build/lpg-density-selftest.zip"
lpg "$A" kit
cmp -s "$A/build/lpg-density-selftest.zip" "$A/$WIN32_BUILD/lpg-density-selftest.zip" ||
    fail "./lpg kit left build/lpg-density-selftest.zip other than the kit it built ($WIN32_BUILD/lpg-density-selftest.zip)"

[ $status -eq 0 ] && echo "the two downloads are the same bytes, their guide has a BOM and CR LF, their files are readable, and $INFO says what built them"
exit $status
