"""Runs the whole kit, or the programs named, as from a prompt: input from
nul, so that it never waits for a key, and a limit below the step's, so that
a hang fails here. Then, whether the kit passed or not, the end of
result.txt goes on the job's page, under the image's name.

usage: run_kit.py KIT IMAGE [PROGRAM...]

Exits with the kit's own exit code.
"""

import sys

from kit import append, fail, result_lines, run_kit

if len(sys.argv) < 3:
    fail("usage: run_kit.py KIT IMAGE [PROGRAM...]")
folder, image = sys.argv[1:3]
try:
    code = run_kit(folder, sys.argv[3:], timeout=40 * 60)
finally:
    lines = result_lines(folder)
    text = "### Self-test kit on {}\n".format(image)
    if lines is None:
        text += "No result.txt was written.\n"
    else:
        text += "```\n" + "".join(line + "\n" for line in lines[-40:]) + "```\n"
    append("GITHUB_STEP_SUMMARY", text)
print("run-tests.cmd: exit code {}".format(code))
sys.exit(code)
