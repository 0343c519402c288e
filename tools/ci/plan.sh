#!/usr/bin/env bash
# The workflow's first job: what the other jobs run on, each written once,
# as the job's outputs. debian12, debian13: the FROM line of
# .github/containers/debian-N.Dockerfile, pinned by its digest, where
# Dependabot keeps it current (it does not read a workflow's container:).
# windows: the images whose facts tools/ci/windows/kit.py knows, as a JSON
# list, without those GitHub hosts for public repositories only in a
# private one.
#
# usage: plan.sh PRIVATE   (github.event.repository.private: true or false)
set -euo pipefail
cd "$(dirname "$0")/../.."

for file in .github/containers/debian-*.Dockerfile; do
    debian=$(basename "$file" .Dockerfile)
    image=$(sed -n 's/^FROM //p' "$file")
    [[ $image =~ ^debian:${debian#debian-}@sha256:[0-9a-f]{64}$ ]] || {
        echo "::error::$file: FROM $image, not ${debian/-/:} pinned by its digest"
        exit 1
    }
    echo "${debian/-/}=$image"
done | tee -a "$GITHUB_OUTPUT"
windows=$(python3 tools/ci/windows/kit.py images "${1:-}") || {
    echo "::error::$windows"
    exit 1
}
echo "windows=$windows" | tee -a "$GITHUB_OUTPUT"
