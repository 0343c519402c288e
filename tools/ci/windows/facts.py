"""What only real Windows shows, read from the kit's result.txt: the
processor and how a 32-bit program runs on it, as each image of the matrix
has them; no Wine; and the error mode passed on, which the process test's
case shows by passing, where without it the case skips itself.

IMAGES is the one list of the Windows job's images: the workflow's first job
takes them from here (--images), and the release wants a record from each.
Off Windows, where the rehearsal runs the job under Wine, the facts are
Wine's whatever the image: its 32-bit prefix is a 32-bit Windows, and the
error mode's case skips itself, since Wine does not pass the error mode on.

usage: facts.py KIT IMAGE
       facts.py --images PRIVATE   (PRIVATE: true in a private repository)
"""

import json
import os
import re
import sys

from kit import PASSED, fail, result_lines

# Each image's architecture line, what it says of Wine, whether the error
# mode's case runs there, and whether GitHub hosts it for a private
# repository too.
VERSION = r"Windows: [0-9]+\.[0-9]+\.[0-9]+( [^()]+)? "
IMAGES = {
    "windows-2022": (VERSION + r"\(x64, WOW64\)", "Wine: no", "ran", True),
    "windows-2025": (VERSION + r"\(x64, WOW64\)", "Wine: no", "ran", True),
    # A 32-bit x86 program on ARM64 runs under emulation.
    "windows-11-arm": (VERSION + r"\(ARM64, WOW64 emulation\)", "Wine: no", "ran", False),
}
WINE = (VERSION + r"\(x86, native\)", r"Wine: [0-9]+\.[0-9]+.*", "skipped")
ERROR_MODE_CASE = "SKIPPED process_test.exe: StartedByTheKit."

if len(sys.argv) == 3 and sys.argv[1] == "--images" and sys.argv[2] in ("true", "false"):
    print(json.dumps([image for image, facts in IMAGES.items() if facts[3] or sys.argv[2] == "false"]))
    sys.exit(0)
if len(sys.argv) != 3 or sys.argv[2] not in IMAGES:
    fail("usage: facts.py KIT IMAGE, IMAGE one of {}; or facts.py --images true|false".format(", ".join(IMAGES)))
folder, image = sys.argv[1:]
architecture, wine, error_mode = IMAGES[image][:3] if os.name == "nt" else WINE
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
    faults.append("the error mode's case did not skip itself, as it does under Wine")
for fault in faults:
    print("FAIL: " + fault)
if faults:
    sys.exit(1)
print("ok: {}: {}, {}, and the process test passed with its error mode's case {}".format(
    image, first, wine_lines[0], error_mode))
