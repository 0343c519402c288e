#!/usr/bin/env bash
# The release job's check, on a small download made here: it lets through the
# download whose kit passed on every Windows image, built from the tagged
# commit, whose program is the one in the kit; puts the build information
# into the notes unchanged; and stops each fault below for that fault, with
# nothing published.
#
# usage: check_release_test.sh
set -u
export LC_ALL=C

HERE=$(cd "$(dirname "$0")" && pwd)
CHECK=$HERE/../../tools/ci/check_release.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

COMMIT=0123456789abcdef0123456789abcdef01234567
IMAGES=(windows-2022 windows-2025)

# A zip of NAME=TEXT members, as ./lpg dist packs them.
zip_of() {
    python3 - "$@" <<'PY'
import sys
import zipfile

with zipfile.ZipFile(sys.argv[1], "w") as archive:
    for member in sys.argv[2:]:
        name, text = member.split("=", 1)
        archive.writestr(name, text)
PY
}

# Files as ./lpg dist names them, and a record from each Windows image as the
# Windows job writes it (PowerShell ends the line with CR LF).
make_release() {
    local dir=$1
    rm -rf "$dir" && mkdir -p "$dir/dist" "$dir/ran"
    zip_of "$dir/dist/lpg-density-1.2.3.zip" "lpg-density-1.2.3/lpg-density.exe=the program" "lpg-density-1.2.3/README.txt=guide"
    zip_of "$dir/dist/lpg-density-selftest-1.2.3.zip" "lpg-density-selftest/lpg-density.exe=the program" \
        "lpg-density-selftest/kit_runner.exe=the runner"
    printf 'lpg-density 1.2.3\n\nSource: %s\ng++-mingw-w64-i686 12.2.0-14+25.2\nпуть: /сборка\n\n```\n' "$COMMIT" >"$dir/dist/BUILDINFO.txt"
    resum "$dir"
    record "$dir" windows-2022 "$dir/dist/lpg-density-selftest-1.2.3.zip"
    record "$dir" windows-2025 "$dir/dist/lpg-density-selftest-1.2.3.zip"
}
resum() {
    (cd "$1/dist" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%f\n' | sort | xargs sha256sum >../sums && mv ../sums SHA256SUMS)
}
record() { printf '%s  lpg-density-selftest.zip\r\n' "$(sha256sum <"$3" | cut -d ' ' -f 1)" >"$1/ran/$2.sha256"; }

# One fault each.
another_kit_ran() {
    printf 'an older kit\n' >"$1/other.zip"
    record "$1" windows-2025 "$1/other.zip"
}
no_windows_record() { rm "$1"/ran/*; }
one_image_without_record() { rm "$1/ran/windows-2022.sha256"; }
record_from_another_image() { record "$1" windows-2019 "$1/dist/lpg-density-selftest-1.2.3.zip"; }
# A name that only begins an image's name is not that image.
record_from_a_part_of_a_name() { record "$1" windows-20 "$1/dist/lpg-density-selftest-1.2.3.zip"; }
# The tag's commit abbreviated, as in the build information too.
short_commit() {
    commit=${COMMIT:0:7}
    sed -i "s/^Source: .*/Source: $commit/" "$1/dist/BUILDINFO.txt" && resum "$1"
}
source_edited() { sed -i "s/^Source: .*/Source: fedcba9876543210fedcba9876543210fedcba98/" "$1/dist/BUILDINFO.txt" && resum "$1"; }
source_with_changes() { sed -i "s/^Source: .*/&, with changes that are not committed/" "$1/dist/BUILDINFO.txt" && resum "$1"; }
no_source() { sed -i "/^Source: /d" "$1/dist/BUILDINFO.txt" && resum "$1"; }
buildinfo_empty() { : >"$1/dist/BUILDINFO.txt" && resum "$1"; }
another_program() {
    zip_of "$1/dist/lpg-density-1.2.3.zip" "lpg-density-1.2.3/lpg-density.exe=a program built later" "lpg-density-1.2.3/README.txt=guide"
    resum "$1"
}
program_missing() {
    zip_of "$1/dist/lpg-density-1.2.3.zip" "lpg-density-1.2.3/README.txt=guide"
    resum "$1"
}
buildinfo_not_summed() { (cd "$1/dist" && grep -v BUILDINFO SHA256SUMS >s && mv s SHA256SUMS); }
no_buildinfo() { rm "$1/dist/BUILDINFO.txt" && resum "$1"; }
buildinfo_not_utf8() { printf 'caf\xe9\n' >>"$1/dist/BUILDINFO.txt" && resum "$1"; }
changed_after_summing() { printf 'more\n' >>"$1/dist/lpg-density-1.2.3.zip"; }
stray_file() { printf 'x\n' >"$1/dist/notes.txt"; }
kit_not_summed_as_listed() { sed -i '/selftest/s/^[0-9a-f]\{8\}/00000000/' "$1/dist/SHA256SUMS"; }

# The lines under a heading of the notes, without the blank line at either
# end and the indentation.
section() {
    awk -v title="## $2" '$0 == title { inside = 1; next } /^## / { inside = 0 } inside' "$1" |
        sed '1{/^$/d}' | sed '${/^$/d}' | sed 's/^    //'
}

status=0
# name | version the tag names | fault | what the check must say ("" = passes)
cases=(
    "the kit that passed|1.2.3||"
    "another kit ran on one image|1.2.3|another_kit_ran|windows-2025 ran the kit"
    "no Windows job recorded its kit|1.2.3|no_windows_record|no record from windows-2022"
    "one image recorded nothing|1.2.3|one_image_without_record|no record from windows-2022: its Windows job did not pass the kit"
    "a record from an image not in the matrix|1.2.3|record_from_another_image|a record from windows-2019, which is not an image of the matrix"
    "a record named for a part of an image's name|1.2.3|record_from_a_part_of_a_name|a record from windows-20, which is not an image of the matrix"
    "an abbreviated commit|1.2.3|short_commit|0123456 is not a commit in full"
    "built from another commit|1.2.3|source_edited|names the source fedcba9876543210fedcba9876543210fedcba98, not the tagged commit"
    "built with changes not committed|1.2.3|source_with_changes|with changes that are not committed"
    "build information without its source|1.2.3|no_source|BUILDINFO.txt names no source"
    "empty build information|1.2.3|buildinfo_empty|BUILDINFO.txt is empty"
    "another program than the tested one|1.2.3|another_program|the program in lpg-density-1.2.3.zip"
    "no program in the program's zip|1.2.3|program_missing|no lpg-density-1.2.3/lpg-density.exe in lpg-density-1.2.3.zip"
    "build information not in SHA256SUMS|1.2.3|buildinfo_not_summed|not in SHA256SUMS, so not published: BUILDINFO.txt"
    "no build information|1.2.3|no_buildinfo|no BUILDINFO.txt"
    "build information not UTF-8|1.2.3|buildinfo_not_utf8|BUILDINFO.txt is not UTF-8"
    "a file changed after SHA256SUMS|1.2.3|changed_after_summing|differs from its sum"
    "a sum that is not the file's|1.2.3|kit_not_summed_as_listed|differs from its sum"
    "a file SHA256SUMS does not list|1.2.3|stray_file|not published: notes.txt"
    "the tag names another version|1.2.4||no lpg-density-1.2.4.zip, the file of version 1.2.4"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name version fault expect <<<"$case"
    dir="$work/case" commit=$COMMIT
    make_release "$dir"
    [ -z "$fault" ] || "$fault" "$dir"
    output=$(bash "$CHECK" "$dir/dist" "$dir/ran" "$version" "$dir/notes.md" "$commit" "${IMAGES[@]}" 2>&1)
    code=$?
    # The check's own reason is its last line, after what sha256sum says.
    last=${output##*$'\n'}
    if [ -z "$expect" ]; then
        # The build information and the sums, line for line, as indented
        # (verbatim) blocks, whatever they hold.
        if [ $code -eq 0 ] && section "$dir/notes.md" "Build information" | cmp -s - "$dir/dist/BUILDINFO.txt" &&
            section "$dir/notes.md" "SHA-256" | cmp -s - "$dir/dist/SHA256SUMS" &&
            grep -q 'passed on windows-2022, windows-2025\.$' "$dir/notes.md"; then
            echo "ok: release check: $name"
        else
            echo "FAIL: release check: $name: exit code $code (0 expected), notes:"
            sed 's/^/    /' "$dir/notes.md" 2>/dev/null
            echo "$output" | sed 's/^/    /'
            status=1
        fi
    elif [ $code -eq 1 ] && [[ $last == "release check: "*"$expect"* ]]; then
        echo "ok: release check: $name: stopped: ${last#release check: }"
    else
        echo "FAIL: release check: $name: exit code $code (1 expected), expected \"$expect\", got:"
        echo "${output:-nothing}" | sed 's/^/    /'
        status=1
    fi
done
exit $status
