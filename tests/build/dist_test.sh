#!/usr/bin/env bash
# ./lpg dist in a copy of the sources, as a release is made from a download of
# them and from a git checkout:
#   - build/dist holds the two zips, BUILDINFO.txt and SHA256SUMS, which sums
#     every other file there, and sha256sum -c agrees with it;
#   - the guide in the program's zip is UTF-8 with a byte order mark and ends
#     every line with CR LF, so that Notepad on every Windows reads it;
#   - unzip gives files that everyone may read;
#   - the kit in the download is the one this tree built, which the tests run,
#     but for the commit its runner names;
#   - ./lpg kit puts the kit it built where testers and CI take it
#     (build/lpg-density-selftest.zip), over whatever an earlier build left;
#   - BUILDINFO.txt names the commit, or says there is none, the compiler and
#     resource compiler the build ran with their packages, lists the
#     toolchain's packages at their installed versions (GoogleTest and zlib
#     among them), and holds no folder of the machine, so that every clone at
#     one commit writes the same file.
#
# usage: dist_test.sh SOURCE_DIR WIN32_BUILD VERSION
# with the Windows build's folder relative to SOURCE_DIR; the kit lies at its
# top.
set -u

SOURCE=$1
WIN32_BUILD=$2
VERSION=$3
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
COPY=$WORK/sources
DIST=$COPY/build/dist
PROGRAM_ZIP=lpg-density-$VERSION.zip
KIT_ZIP=lpg-density-selftest-$VERSION.zip
INFO=BUILDINFO.txt

status=0
fail() {
    echo "FAIL: $*"
    status=1
}

. "$(dirname "$0")/copy_sources.sh"
copy_sources "$SOURCE" "$WIN32_BUILD" "$COPY"

dist() {
    (cd "$COPY" && ./lpg dist) >"$WORK/lpg.log" 2>&1 || {
        echo "FAIL: ./lpg dist failed:"
        sed 's/^/    /' "$WORK/lpg.log"
        exit 1
    }
}

words() { tr '\n' ' ' <<<"$1"; }
# source_line: the commit BUILDINFO.txt names.
source_line() { sed -n 's/^Source: //p' "$DIST/$INFO"; }

dist

expected=$(printf '%s\n' "$INFO" SHA256SUMS "$KIT_ZIP" "$PROGRAM_ZIP" | LC_ALL=C sort)
found=$(find "$DIST" -mindepth 1 -printf '%P\n' | LC_ALL=C sort)
[ "$found" = "$expected" ] || fail "build/dist holds $(words "$found"), not $(words "$expected")"
summed=$(cut -d' ' -f3- "$DIST/SHA256SUMS" | LC_ALL=C sort)
[ "$summed" = "$(grep -vx SHA256SUMS <<<"$expected")" ] || fail "SHA256SUMS sums $(words "$summed")"
(cd "$DIST" && sha256sum --strict -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS"

python3 - "$DIST/$PROGRAM_ZIP" "lpg-density-$VERSION/README.txt" <<'PY' || status=1
import sys
import zipfile

archive, name = sys.argv[1:]
guide = zipfile.ZipFile(archive).read(name)
problems = []
if not guide.startswith(b"\xef\xbb\xbf"):
    problems.append("it does not start with the UTF-8 byte order mark")
crlf = guide.count(b"\r\n")
lone_lf = guide.count(b"\n") - crlf
if lone_lf:
    problems.append(f"{lone_lf} of its lines end in LF alone")
if guide.count(b"\r") != crlf:
    problems.append("it holds a CR that is not followed by LF")
try:
    guide.decode("utf-8")
except UnicodeDecodeError as error:
    problems.append(f"it is not UTF-8: {error}")
for problem in problems:
    print(f"FAIL: {name} in {archive.rsplit('/', 1)[-1]}: {problem}")
sys.exit(1 if problems else 0)
PY

umask 022
for zip in "$PROGRAM_ZIP" "$KIT_ZIP"; do
    folder=$WORK/unzipped/$zip
    mkdir -p "$folder"
    unzip -q "$DIST/$zip" -d "$folder" || fail "unzip $zip"
    private=$(find "$folder" -type f ! -perm -0444 -printf '%m %P\n')
    [ -z "$private" ] || fail "unzip gives files of $zip that not everyone may read: $private"
    [ -n "$(find "$folder" -type f)" ] || fail "unzip gives no file of $zip"
done

python3 "$(dirname "$0")/same_kit.py" "the kit in the download and the kit built in $SOURCE/$WIN32_BUILD" \
    "$DIST/$KIT_ZIP" "$(source_line)" "$SOURCE/$WIN32_BUILD/lpg-density-selftest.zip" || status=1

printf 'the kit of an earlier build\n' >"$COPY/build/lpg-density-selftest.zip"
if (cd "$COPY" && ./lpg kit) >"$WORK/kit.log" 2>&1; then
    cmp -s "$COPY/build/lpg-density-selftest.zip" "$COPY/build/win32/lpg-density-selftest.zip" ||
        fail "./lpg kit left build/lpg-density-selftest.zip other than the kit it built (build/win32/lpg-density-selftest.zip)"
else
    fail "./lpg kit failed: $(sed 's/^/    /' "$WORK/kit.log")"
fi

[ "$(source_line)" = "unknown (not a git checkout)" ] ||
    fail "without git, $INFO names the source as '$(source_line)'"
grep -qF "$WORK" "$DIST/$INFO" && fail "$INFO names the folder it was built in: $(grep -F "$WORK" "$DIST/$INFO")"
arch=$(dpkg --print-architecture)
for package in binutils-mingw-w64-i686 mingw-w64-i686-dev cmake python3 googletest zlib1g:"$arch"; do
    version=$(dpkg-query -W -f='${Version}' "$package")
    grep -qx "$package $version" "$DIST/$INFO" || fail "$INFO does not list $package $version"
done
compilers=$(grep -c '^g++-mingw-w64-i686-[a-z0-9]* ' "$DIST/$INFO")
[ "$compilers" -ge 1 ] || fail "$INFO lists no C++ cross compiler"
# The programs the build ran, each with the package it comes from.
ran=$(sed -n '/^Programs the build ran:$/,/^$/p' "$DIST/$INFO")
for program in 'i686-w64-mingw32-g\+\+[^,]*, from g\+\+-mingw-w64-i686-[a-z0-9]+ ' \
    'i686-w64-mingw32-windres, from binutils-mingw-w64-i686 ' 'cmake, from cmake ' 'make, from make ' 'python3[.0-9]*, from '; do
    grep -Eq "^/[^ ]*/$program" <<<"$ran" || fail "$INFO names no program like '$program' among the programs the build ran: $(words "$ran")"
done
cp "$DIST/$INFO" "$WORK/without-git"

# The same sources as a git checkout: the commit, and then local changes.
git -C "$COPY" init -q
git -C "$COPY" add -A
git -C "$COPY" -c user.name=test -c user.email=test@example.org -c commit.gpgsign=false commit -q --no-verify -m sources
commit=$(git -C "$COPY" rev-parse HEAD)
dist
[ "$(source_line)" = "$commit" ] || fail "in a clean checkout, $INFO names the source as '$(source_line)', not $commit"
diff <(grep -v '^Source: ' "$WORK/without-git") <(grep -v '^Source: ' "$DIST/$INFO") >/dev/null ||
    fail "$INFO differs in more than the source between the two runs"
echo "# edited" >>"$COPY/README.md"
dist
[ "$(source_line)" = "$commit, with changes that are not committed" ] ||
    fail "with an edited file, $INFO names the source as '$(source_line)'"

[ $status -eq 0 ] && echo "the download checks against SHA256SUMS, its guide has a BOM and CR LF, its files are readable, and $INFO says what built it"
exit $status
