#!/usr/bin/env bash
# The programs a user starts on an old PC hold no instruction of SSE or its
# successors: Windows 2000 and XP run on processors without them, which end
# a program with an illegal instruction (0xC000001D) at the first one it
# reaches. Such an instruction names an XMM (or wider) register, or the SSE
# control register.
#
# The linker puts the C++ exception tables at the end of .text, behind the
# code: data that objdump would decode as anything (GCC 14's runner has an
# "andnps" there). So each program is read up to where its linker's map,
# PROGRAM.map beside it, puts the first of those tables; a program without
# a map is not read at all, and fails.
#
# usage: no_sse_test.sh OBJDUMP PROGRAM...
set -euo pipefail

OBJDUMP=$1
shift
failed=0
for program in "$@"; do
    # The address on the line after the first input section of the tables;
    # none where the program has none, and then all of .text is code.
    if [ ! -f "$program.map" ]; then
        echo "$program: no linker's map $program.map, to tell its code from its data" >&2
        failed=1
        continue
    fi
    tables=$(awk '/^ \.gcc_except_table/ { getline; if ($1 ~ /^0x/) { print $1; exit } }' "$program.map")
    stop=()
    [ -z "$tables" ] || stop=("--stop-address=$tables")
    # objdump's own words are translated (./lpg tests in Russian).
    listing=$(LC_ALL=C "$OBJDUMP" -d --no-show-raw-insn "${stop[@]}" "$program")
    # Without this an unreadable file would pass as one without SSE.
    if ! grep -q 'file format pei-i386' <<<"$listing"; then
        echo "$program: not a 32-bit x86 Windows program to objdump" >&2
        failed=1
        continue
    fi
    # Each instruction's line: "  ADDRESS:<tab>INSTRUCTION".
    findings=$(awk -F'\t' 'NF >= 2 && $1 ~ /^ *[0-9a-f]+:$/ && $2 ~ /%[xyz]mm[0-9]|mxcsr/' <<<"$listing")
    if [ -n "$findings" ]; then
        first=$(head -n1 <<<"$findings" | sed 's/^ *//; s/:\t/: /')
        echo "$program: $(wc -l <<<"$findings") SSE instruction(s), the first at $first" >&2
        failed=1
    else
        echo "$program: no SSE instruction${tables:+ before its exception tables at $tables}"
    fi
done
exit "$failed"
