#!/usr/bin/env bash
# The release job's publishing where the rehearsal, which publishes with
# no release yet, over a draft and again with the same files, does not reach:
# with a stand-in for gh on PATH that answers as GitHub would and writes down
# every call, a release published with other files is never replaced; a
# question gh could not answer publishes nothing; and the release is marked
# latest only when its tag is the highest version, compared number by
# number, among the repository's.
#
# usage: publish_test.sh
set -u
export LC_ALL=C

HERE=$(cd "$(dirname "$0")" && pwd)
PUBLISH=$HERE/../../tools/ci/publish.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/dist"
printf 'kit\n' >"$work/dist/lpg-density-selftest-1.10.10.zip"
(cd "$work/dist" && sha256sum -- * >SHA256SUMS)
printf 'notes\n' >"$work/notes.md"
export GITHUB_REPOSITORY=owner/lpg-density PATH="$work/bin:$PATH" GH_LOG=$work/calls

# The stand-in: GH_STATE is the release's state (published with other files,
# none, unreachable), GH_TAGS the repository's tags.
cat >"$work/bin/gh" <<'SH'
#!/usr/bin/env bash
echo "gh $*" >>"$GH_LOG"
case "$1 $2" in
"release view")
    case $GH_STATE in
    published) echo false ;;
    none) echo "release not found" >&2; exit 1 ;;
    *) echo "HTTP 502: Bad Gateway" >&2; exit 1 ;;
    esac
    ;;
"release download")
    while [ $# -gt 0 ] && [ "$1" != --output ]; do shift; done
    echo other >"$2"
    ;;
"api "*) printf 'refs/tags/%s\n' $GH_TAGS ;;
"release create") ;;
*) echo "the stand-in for gh knows no $1 $2" >&2; exit 1 ;;
esac
SH
chmod +x "$work/bin/gh"

status=0
# state | exit code | what it says | the call that changes the repository |
# the repository's tags
create="gh release create v1.10.10 $work/dist/SHA256SUMS $work/dist/lpg-density-selftest-1.10.10.zip --repo owner/lpg-density --verify-tag --latest=true --title lpg-density 1.10.10 --notes-file $work/notes.md"
not_latest=${create/--latest=true/--latest=false}
cases=(
    # A fix of an older line; a pre-release or another name is no version;
    # v1.9.0 is above v1.10.10 as text, below it by number.
    "none|0|published v1.10.10 (latest: false)|$not_latest|v1.2.3 v1.11.0"
    "none|0|published v1.10.10 (latest: false)|$not_latest|v1.9.0 v2.0.0"
    "none|0|published v1.10.10 (latest: true)|$create|v1.9.0 v2.0.0-rc1 nightly"
    "published|1|already published, with other files than these|"
    "unreachable|1|could not ask for the release v1.10.10: HTTP 502|"
)
for case in "${cases[@]}"; do
    IFS='|' read -r state code text changes tags <<<"$case"
    export GH_TAGS=$tags
    : >"$GH_LOG"
    output=$(GH_STATE=$state bash "$PUBLISH" v1.10.10 "$work/dist" "$work/notes.md" 2>&1)
    got=$?
    made=$(grep -E '^gh release (create|delete|edit|upload)' "$GH_LOG")
    if [ "$got" = "$code" ] && [[ $output == *"$text"* ]] && [ "$made" = "$changes" ]; then
        echo "ok: publishing with the release $state: exit code $got, ${output##*$'\n'}"
    else
        echo "FAIL: publishing with the release $state: exit code $got, expected $code and \"$text\"; it said:"
        echo "${output:-nothing}" | sed 's/^/    /'
        echo "  and it changed, where ${changes:-nothing} was expected:"
        echo "${made:-nothing}" | sed 's/^/    /'
        status=1
    fi
done
exit $status
