#!/usr/bin/env bash
# Publishes the checked download as the release of its tag. A release once
# published is never replaced: a run again on its tag (the same files, as the
# build is reproducible) only says so, and one with other files fails. A
# draft is no release: one left by a run cancelled between its upload and
# its publishing may hold only part of the files, or another run's, so it is
# deleted and the release made anew from the files checked here. The highest
# version is the one marked latest, so that a fix of an older line does not
# take that place.
#
# usage: publish.sh TAG DIST NOTES   (GITHUB_REPOSITORY, and GH_TOKEN for gh)
set -u

[ $# -eq 3 ] || {
    echo "usage: publish.sh TAG DIST NOTES" >&2
    exit 2
}
tag=$1 dist=$2 notes=$3
repo=${GITHUB_REPOSITORY:?GITHUB_REPOSITORY names the repository}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "true" for a draft, "false" for a published release, nothing for none; on
# any other answer gh release create fails, as the release exists.
if ! draft=$(gh release view "$tag" --repo "$repo" --json isDraft --jq .isDraft 2>"$work/error"); then
    grep -q 'release not found' "$work/error" || {
        echo "::error::could not ask for the release $tag: $(cat "$work/error")"
        exit 1
    }
    draft=
fi

case $draft in
false)
    if gh release download "$tag" --repo "$repo" --pattern SHA256SUMS --output "$work/published" &&
        cmp -s "$work/published" "$dist/SHA256SUMS"; then
        echo "::notice::$tag is already published, with these very files: nothing to do"
        exit 0
    fi
    echo "::error::$tag is already published, with other files than these: a published release is not replaced"
    exit 1
    ;;
true)
    echo "::warning::$tag has a draft, left by a run that did not finish: deleted, and the release made anew"
    gh release delete "$tag" --repo "$repo" --yes || exit 1
    ;;
esac

# Latest only when the highest version (vX.Y.Z, compared number by number)
# among the repository's tags and this one.
gh api --paginate "repos/$repo/git/matching-refs/tags/v" --jq '.[].ref' >"$work/refs" || exit 1
highest=$({ sed 's|^refs/tags/||' "$work/refs" && echo "$tag"; } | tr -d '\r' | grep -E '^v[0-9]+\.[0-9]+\.[0-9]+$' |
    sort -t. -k1.2,1n -k2,2n -k3,3n | tail -n 1)
latest=false
[ "$highest" != "$tag" ] || latest=true
gh release create "$tag" "$dist"/* --repo "$repo" --verify-tag --latest="$latest" \
    --title "lpg-density ${tag#v}" --notes-file "$notes" || exit 1
echo "published $tag (latest: $latest)"
