"""Runs the whole kit, or the programs named, as from a prompt: input from
nul, so that it never waits for a key, and a limit below the step's, so that
a hang fails here and the summary and result.txt still come.

usage: run_kit.py KIT [PROGRAM...]

Exits with the kit's own exit code.
"""

import sys

from kit import fail, run_kit

if len(sys.argv) < 2:
    fail("usage: run_kit.py KIT [PROGRAM...]")
code = run_kit(sys.argv[1], sys.argv[2:], timeout=40 * 60)
print("run-tests.cmd: exit code {}".format(code))
sys.exit(code)
