"""A program whose DLL is missing: with the runner's error mode the loader
ends it at once with its reason; without it, the loader's box would wait
for a click until the deadline. A copy of a kit program with the name of a
DLL it imports changed, in a copy of the kit.

usage: without_dll.py KIT

Exits 0 only when the kit exits 1 with the expected FAILED line: the kit's
failure is this check's success.
"""

import os
import re
import sys
import time

from kit import copy_of_kit, fail, result_lines, run_kit, show_tail

if len(sys.argv) != 2:
    fail("usage: without_dll.py KIT")
folder = copy_of_kit(sys.argv[1])
# The words for the kit's fault are the runner's (KIT_FAULT), read from it as
# built: its text in UTF-16, the one string with "a fault of the kit".
with open(os.path.join(folder, "kit_runner.exe"), "rb") as runner:
    words = re.findall(r"[ -~]*a fault of the kit[ -~]*", runner.read().decode("utf-16-le", "replace"))
if len(words) != 1:
    fail("kit_runner.exe holds {} texts with \"a fault of the kit\"".format(len(words)))
EXPECTED = "FAILED  without-its-dll.exe: " + words[0] + ": exit code 0xC0000135 (a DLL was not found)"
with open(os.path.join(folder, "model_test.exe"), "rb") as program:
    image = program.read()
# The same length, so that nothing else of the file moves.
broken = image.replace(b"msvcrt.dll", b"lpgnon.dll")
if broken == image:
    fail("model_test.exe names no msvcrt.dll")
with open(os.path.join(folder, "without-its-dll.exe"), "wb") as program:
    program.write(broken)

# The deadline well above the time it takes, so that a box that waits for
# a click shows as "timed out", not as a slow start.
start = time.monotonic()
code = run_kit(folder, ["without-its-dll.exe"], timeout=300, deadline=120)
seconds = time.monotonic() - start
lines = result_lines(folder)
if code != 1 or lines is None or EXPECTED not in lines:
    print("FAIL: exit code {}, expected 1 and the line: {}".format(code, EXPECTED))
    show_tail(lines)
    sys.exit(1)
print("ok: ended at once ({:.0f} s) with its reason".format(seconds))
