#!/usr/bin/env bash
# Runs a test's command on the virtual screen that ctest gave it. ./lpg test
# starts as many as its tests need (tools/screens.sh), each a virtual X
# server with a Wine prefix of its own, and describes each in a file of
# $LPG_SCREENS named by its number; ctest hands a test one of them by number
# (its RESOURCE_GROUPS), so that no two tests share a desktop, its focus or
# its keyboard. Run without one, as by ctest by hand, the command runs on the
# DISPLAY and WINEPREFIX it was given.
#
# usage: on_screen.sh COMMAND [ARGUMENT...]
set -eu
allocation=${CTEST_RESOURCE_GROUP_0_SCREENS:-}
if [ -n "$allocation" ]; then
    id=${allocation#id:}
    id=${id%%,*}
    # shellcheck source=/dev/null
    . "${LPG_SCREENS:?ctest gave a screen, but LPG_SCREENS does not say where they are}/$id"
    export DISPLAY WINEPREFIX
fi
exec "$@"
