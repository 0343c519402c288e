#!/usr/bin/env bash
# Whether a release's tag is the one GitHub should mark latest: the highest
# version (vX.Y.Z, compared number by number) among the repository's tags and
# itself. A fix released for an older line is not.
#
# usage: is_latest.sh TAG <TAGS   (TAGS: the repository's tags, one a line)
#
# Exits 0 when TAG is the highest, 1 when it is not, 2 when TAG is no version.
set -u
export LC_ALL=C

tag=${1:-}
version='^v[0-9]+\.[0-9]+\.[0-9]+$'
[[ $tag =~ $version ]] || {
    echo "is_latest.sh: $tag is no version vX.Y.Z" >&2
    exit 2
}
highest=$({
    cat
    echo "$tag"
} | tr -d '\r' | grep -E "$version" | sort -t. -k1.2,1n -k2,2n -k3,3n | tail -n 1)
[ "$highest" = "$tag" ]
