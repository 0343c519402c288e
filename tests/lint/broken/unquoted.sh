#!/usr/bin/env bash
# Rejected by shellcheck: SC2086 at line 6
# A folder with a space in its name becomes two words, and rm is given
# neither.
folder="$1/build output"
rm -rf $folder
