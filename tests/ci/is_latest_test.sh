#!/usr/bin/env bash
# The release job's choice of the release marked latest: the highest version
# by number, not by text, whatever else is tagged.
#
# usage: is_latest_test.sh
set -u

HERE=$(cd "$(dirname "$0")" && pwd)
IS_LATEST=$HERE/../../tools/ci/is_latest.sh
TAGS=$'v1.2.3\nv1.9.0\nv1.10.0\nv2.0.0-rc1\nnightly\r'
status=0
# tag | exit code expected (0 latest, 1 not, 2 no version) | the repository's
# tags, one a line ("\n"), when not TAGS
cases=(
    "v1.10.0|0" # above v1.9.0 by number, below it as text
    "v1.9.1|1"  # a fix of an older line
    "v1.2.3|1"
    "v1.10.1|0" # a tag not yet among the repository's
    "v1.10.10|0|v1.10.9" # the patch number too by number, not as text
    "v1.10.9|1|v1.10.10\nv1.2.3"
    "v2.0.0|0"  # a pre-release is no release
    "v1.10|2"
)
for case in "${cases[@]}"; do
    IFS='|' read -r tag expected tags <<<"$case"
    if [ -z "$tags" ]; then tags=$TAGS; else printf -v tags '%b' "$tags"; fi
    bash "$IS_LATEST" "$tag" <<<"$tags" 2>/dev/null
    code=$?
    if [ "$code" -eq "$expected" ]; then
        echo "ok: latest release: $tag: exit code $code"
    else
        echo "FAIL: latest release: $tag among $(tr '\n' ' ' <<<"$tags"): exit code $code, $expected expected"
        status=1
    fi
done
exit $status
