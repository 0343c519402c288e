#!/usr/bin/env bash
# The programs a user starts on an old PC hold no instruction of SSE or its
# successors: Windows 2000 and XP run on processors without them, which end
# a program with an illegal instruction (0xC000001D) at the first one it
# reaches. Such an instruction names an XMM (or wider) register, or the SSE
# control register.
#
# objdump disassembles all of .text, and the linker puts the C++ exception
# tables at its end: data that may decode as anything. A finding at an
# address past the program's last function is such data, not an instruction.
#
# usage: no_sse_test.sh OBJDUMP PROGRAM...
set -euo pipefail

OBJDUMP=$1
shift
failed=0
for program in "$@"; do
    # objdump's own words are translated (./lpg tests in Russian).
    listing=$(LC_ALL=C "$OBJDUMP" -d --no-show-raw-insn "$program")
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
        echo "$program: no SSE instruction"
    fi
done
exit "$failed"
