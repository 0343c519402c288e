"""What only real Windows shows, read from the kit's result.txt: the
processor and how a 32-bit program runs on it, as each image of the matrix
has them; no Wine; and the error mode passed on, which the process test's
case shows by passing, where without it the case skips itself.

usage: facts.py KIT IMAGE   (IMAGE: a key of IMAGES)
"""

import re
import sys

from kit import PASSED, REHEARSED, fail, result_lines

# Each image's architecture line, what it says of Wine, and whether the
# error mode's case runs there. "wine" is what Wine reports, for the tests
# of this script: its 32-bit prefix is a 32-bit Windows, and the case skips
# itself there, since Wine does not pass the error mode on.
VERSION = r"Windows: [0-9]+\.[0-9]+\.[0-9]+( [^()]+)? "
IMAGES = {
    "windows-2022": (VERSION + r"\(x64, WOW64\)", "Wine: no", "ran"),
    "windows-2025": (VERSION + r"\(x64, WOW64\)", "Wine: no", "ran"),
    # A 32-bit x86 program on ARM64 runs under emulation.
    "windows-11-arm": (VERSION + r"\(ARM64, WOW64 emulation\)", "Wine: no", "ran"),
    "wine": (VERSION + r"\(x86, native\)", r"Wine: [0-9]+\.[0-9]+.*", "skipped"),
}
ERROR_MODE_CASE = "SKIPPED process_test.exe: StartedByTheKit."

if len(sys.argv) != 3 or sys.argv[2] not in IMAGES:
    fail("usage: facts.py KIT IMAGE, IMAGE one of " + ", ".join(IMAGES))
folder, image = sys.argv[1:]
if REHEARSED:
    print("rehearsed under Wine: held to Wine's facts, not those of " + image)
    image = "wine"
architecture, wine, error_mode = IMAGES[image]
lines = result_lines(folder)
if lines is None:
    fail("no result.txt in " + folder)

faults = []
first = lines[0] if lines else ""
if not re.fullmatch(architecture, first):
    faults.append("the first line of result.txt is '{}', not one that matches '{}'".format(first, architecture))
wine_lines = [line for line in lines if re.fullmatch(wine, line)]
if not wine_lines:
    faults.append("result.txt has no line that matches '{}'".format(wine))
passed = PASSED.format("process_test.exe")
if not any(line == passed or re.match(re.escape(passed) + "[,;]", line) for line in lines):
    faults.append("result.txt has no line '{}': the error mode's case did not run".format(passed))
skipped = [line for line in lines if line.startswith(ERROR_MODE_CASE)]
if error_mode == "ran" and skipped:
    faults.append("the error mode's case skipped itself: " + "; ".join(skipped))
if error_mode == "skipped" and not skipped:
    faults.append("the error mode's case did not skip itself, as it does on " + image)
for fault in faults:
    print("FAIL: " + fault)
if faults:
    sys.exit(1)
print("ok: {}: {}, {}, and the process test passed with its error mode's case {}".format(
    image, first, wine_lines[0], error_mode))
