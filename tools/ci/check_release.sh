#!/usr/bin/env bash
# Before a release is published, trusting neither the job graph nor the
# build: the download holds exactly the files that SHA256SUMS lists, with
# those sums, named for the tag's version; its kit is, byte for byte, the one
# each Windows image of the matrix passed; BUILDINFO.txt is UTF-8 and names
# the tagged commit alone and the Debian of the release's build; the program
# in the program's zip is the one in the kit. Then writes the release notes.
#
# usage: check_release.sh DIST RAN TAG COMMIT BUILT_ON NOTES IMAGES
#   DIST      the folder ./lpg dist wrote
#   RAN       IMAGE.sha256 from each Windows job, as sha256sum writes it
#   TAG       the version tag, v1.2.3
#   COMMIT    the commit the tag names, in full
#   BUILT_ON  the release's build, as debian-12
#   NOTES     the file to write the notes to
#   IMAGES    the Windows images of the matrix, separated by spaces
set -uo pipefail
export LC_ALL=C

[ $# -eq 7 ] || {
    echo "usage: check_release.sh DIST RAN TAG COMMIT BUILT_ON NOTES IMAGES" >&2
    exit 2
}
dist=$1 ran=$2 tag=$3 commit=$4 built_on=$5 notes=$6
read -ra images <<<"$7"
version=${tag#v}
program="lpg-density-$version.zip"
selftest="lpg-density-selftest-$version.zip"
buildinfo=BUILDINFO.txt

fail() {
    echo "release check: $*" >&2
    exit 1
}

[[ $tag =~ ^v[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "$tag is no version tag vX.Y.Z"
[ ${#images[@]} -gt 0 ] || fail "no Windows image given"
sums="$dist/SHA256SUMS"
(cd "$dist" && sha256sum --check --strict --quiet SHA256SUMS) ||
    fail "SHA256SUMS is missing, holds a line sha256sum did not write, or a file differs from its sum"
# Each list sorted, on one line.
listed=$(sed 's/^[0-9a-f]* [ *]//' "$sums" | sort | paste -sd ' ')
present=$(find "$dist" -mindepth 1 -maxdepth 1 ! -name SHA256SUMS -printf '%f\n' | sort | paste -sd ' ')
want=$(printf '%s\n' "$program" "$selftest" "$buildinfo" | sort | paste -sd ' ')
[ "$listed" = "$want" ] || fail "SHA256SUMS lists $listed, not $want, the files of version $version that the tag names"
[ "$present" = "$want" ] || fail "the download holds $present beside SHA256SUMS, not $want: only what SHA256SUMS lists is published"
iconv -f UTF-8 -t UTF-8 "$dist/$buildinfo" >/dev/null 2>&1 || fail "$buildinfo is not UTF-8 text"
# One line naming the commit alone: none, two, or one that adds "with
# changes that are not committed" is another source.
source=$(sed -n 's/^Source: //p' "$dist/$buildinfo")
[ "$source" = "$commit" ] || fail "$buildinfo names the source ${source:-(none)}, not the tagged commit $commit"
system=$(sed -n 's/^System: //p' "$dist/$buildinfo")
[[ $system == "Debian GNU/Linux ${built_on#debian-} "* ]] || fail "$buildinfo: built on ${system:-no System}, not on $built_on"

shipped=$(unzip -p "$dist/$program" "lpg-density-$version/lpg-density.exe" | sha256sum) ||
    fail "no lpg-density-$version/lpg-density.exe in $program"
tested=$(unzip -p "$dist/$selftest" lpg-density-selftest/lpg-density.exe | sha256sum) ||
    fail "no lpg-density-selftest/lpg-density.exe in $selftest"
[ "$shipped" = "$tested" ] || fail "the program in $program is not the one in $selftest, which was tested"

kit=$(sha256sum <"$dist/$selftest" | cut -d ' ' -f 1)
for image in "${images[@]}"; do
    record="$ran/$image.sha256"
    [ -f "$record" ] || fail "no record from $image: its Windows job did not pass the kit"
    ran_kit=$(head -n 1 "$record" | tr -d '\r' | cut -d ' ' -f 1)
    [ "$ran_kit" = "$kit" ] || fail "$image ran the kit ${ran_kit:-(none)}, not $selftest ($kit)"
done
passed_on=$(printf '%s, ' "${images[@]}")

{
    echo "The program with its guide in Russian, the self-test kit for a Windows PC, the"
    echo "build information, and SHA256SUMS over them. The README says how to check a download."
    echo
    echo "This self-test kit, byte for byte, passed on ${passed_on%, }."
    echo
    echo "## Build information"
    echo
    sed 's/^/    /' "$dist/$buildinfo"
    echo
    echo "## SHA-256"
    echo
    sed 's/^/    /' "$sums"
} >"$notes" || fail "could not write $notes"
echo "release check: $program, $selftest and $buildinfo as summed; the kit passed on ${passed_on%, }"
