#!/bin/sh
# A stand-in test: notes that it ran, and fails when it is named in
# LPG_FAILING.
echo "$1" >>"$LPG_RAN"
case " ${LPG_FAILING-} " in *" $1 "*) echo "FAIL: $1 was told to fail"; exit 1 ;; esac
