#!/usr/bin/env bash
# Starts the program, saves a picture of its window as it starts, closes it.
# Needs DISPLAY and the Wine environment that ./lpg sets up.
#
# usage: screenshot.sh lpg-density.exe inspect.exe picture.png
set -euo pipefail

PROGRAM=$1
INSPECTOR=$2
PICTURE=$3

inspect() { wine "$INSPECTOR" "$@" 2>/dev/null | tr -d '\r'; }

wine "$PROGRAM" &
pid=$!
read -r left top width height < <(inspect rect)
sleep 1  # let the window finish painting
import -window root -crop "${width}x${height}+${left}+${top}" +repage "$PICTURE"
inspect close
wait "$pid"
