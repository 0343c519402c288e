#!/usr/bin/env bash
# The lint of the whole tree, before any build: the workflow files by both
# workflow checkers and the project's own checks (lint_workflows.sh), then
# every file of the tree by the checker of its language (lint_tree.sh), both
# beside this script. Each finding names its file and line ("FILE:LINE:...").
#
# usage: lint.sh NODE_MODULES   (where the pinned workflow checkers are)
#
# Exits 1 when anything is found, 0 when nothing is.
set -u

MODULES=$1
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)

status=0
echo "--- workflow files: actionlint, action-validator, the pins, Dependabot"
bash "$HERE/lint_workflows.sh" "$MODULES" || status=1
bash "$HERE/lint_tree.sh" "$ROOT" lpg || status=1

if [ $status -eq 0 ]; then
    echo "lint: nothing found"
else
    echo "lint: FAILED: each line above names the file and line"
fi
exit $status
