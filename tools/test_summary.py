#!/usr/bin/env python3
"""The end of ./lpg test: each failed test by name, and under it each failed
GoogleTest assertion once, where it is and what it expected and found.

Usage: test_summary.py JUNIT.xml...

Each JUNIT.xml is a ctest --output-junit report, one for each preset that
ran. A failed script is shown by its own "FAIL" lines, each with the
indented lines under it; a failed test with neither (a time-out, a crash) by
its last lines. Exits 1 when a test failed, 0 when none did.
"""

import re
import sys
import xml.etree.ElementTree as ElementTree

# GoogleTest's failure line, "file:line: Failure" from GCC-built programs;
# what follows it up to GoogleTest's next bracketed line is the message.
FAILURE = re.compile(r"^(?P<where>\S.*?:\d+): Failure$")
GTEST_LINE = re.compile(r"^\[[ =A-Z-]{10}\]")
TAIL_LINES = 15
SCRIPT_FAILURE = re.compile(r"^FAIL\b")
LINES_UNDER_A_FAILURE = 12


def failed_assertions(output):
    """The failure blocks of one test's output, each once, in order."""
    blocks = []
    current = None
    for line in output.splitlines():
        match = FAILURE.match(line)
        if match:
            current = [match.group("where")]
            blocks.append(current)
        elif current is not None and (GTEST_LINE.match(line) or line == ""):
            current = None
        elif current is not None:
            current.append(line)
    unique = []
    for block in blocks:
        if block not in unique:
            unique.append(block)
    return unique


def script_failures(output):
    """The scripts' own FAIL lines, each with what it shows indented under it."""
    lines = []
    under = None
    for line in output.splitlines():
        if SCRIPT_FAILURE.match(line):
            lines.append(line)
            under = 0
        elif under is not None and line[:1] in (" ", "\t") and under < LINES_UNDER_A_FAILURE:
            lines.append(line)
            under += 1
        else:
            under = None
    return lines


def summary(junit_paths):
    lines = []
    failed = 0
    cases = [case for path in junit_paths for case in ElementTree.parse(path).getroot().iter("testcase")]
    for case in cases:
        if case.get("status") not in ("fail", "error") and case.find("failure") is None:
            continue
        failed += 1
        output = case.findtext("system-out") or ""
        lines.append("FAILED %s" % case.get("name"))
        blocks = failed_assertions(output)
        failures = script_failures(output)
        if blocks:
            for block in blocks:
                lines.append("  " + block[0])
                lines.extend("      " + text for text in block[1:])
        elif failures:
            lines.extend("  " + text for text in failures)
        else:
            tail = [text for text in output.splitlines() if text.strip()][-TAIL_LINES:]
            if tail:
                lines.append("  its last lines:")
                lines.extend("    " + text for text in tail)
            else:
                lines.append("  no output (a time-out or a crash: see ctest's line above)")
    return failed, lines


def main():
    if len(sys.argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    failed, lines = summary(sys.argv[1:])
    for line in lines:
        print(line)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
