"""The end of a failed ./lpg test: under each failed test's name, its own
failing lines, taken from the JUnit report ctest wrote, so that the cause is
on the last screen without running anything again.

usage: test_failures.py JUNIT.xml...

The lines are GoogleTest's failure blocks ("file:line: Failure" and what it
expected and found), unittest's failure blocks, and the scripts' own "FAIL"
lines with what they indent under them; a test with none of these (a
time-out, a crash) shows its last lines.
"""

import re
import sys
import xml.etree.ElementTree as ElementTree

GTEST_FAILURE = re.compile(r"^\S.*:\d+: Failure$")
GTEST_LINE = re.compile(r"^\[[ =A-Z-]{10}\]")
UNITTEST_FAILURE = re.compile(r"^(FAIL|ERROR): test")
SCRIPT_FAILURE = re.compile(r"^FAIL\b")
TRACE = "Google Test trace:"
# Enough for an expectation with both its values, few enough that a test
# which fails everywhere does not push the others off the screen.
MOST_LINES_A_BLOCK = 12
TAIL_LINES = 15


def block_ends(start, line):
    """Whether line, inside the block that start opened, is past its end."""
    if GTEST_FAILURE.match(start):
        return line == "" or GTEST_LINE.match(line)
    if UNITTEST_FAILURE.match(start):
        return line == "" or line.startswith("=====")
    return not line[:1].isspace()


def failing_lines(output):
    """Each failure block of one test's output once, in order; a block that
    fails again under other GoogleTest traces (the rows of a table) shows
    its text once, with every trace under it."""
    blocks, block = [], None
    for line in output.splitlines():
        starts = any(start.match(line) for start in (GTEST_FAILURE, UNITTEST_FAILURE, SCRIPT_FAILURE))
        if block is not None and (starts or block_ends(block[0], line) or len(block) >= MOST_LINES_A_BLOCK):
            block = None
        if block is not None:
            block.append(line)
        elif starts:
            block = [line]
            blocks.append(block)
    traces = {}
    for found in blocks:
        cut = found.index(TRACE) if TRACE in found else len(found)
        under = traces.setdefault(tuple(found[:cut]), [])
        under.extend(line for line in found[cut + 1 :] if line not in under)
    lines = []
    for text, under in traces.items():
        lines.extend(text)
        lines.extend([TRACE] + under if under else [])
    return lines


def main(reports):
    for report in reports:
        for case in ElementTree.parse(report).getroot().iter("testcase"):
            if case.get("status") != "fail" and case.find("failure") is None:
                continue
            output = case.findtext("system-out") or ""
            lines = failing_lines(output)
            if not lines:
                lines = [line for line in output.splitlines() if line.strip()][-TAIL_LINES:]
                lines = lines or ["(no output: ctest's line above says whether it timed out or crashed)"]
            print("FAILED " + case.get("name"))
            for line in lines:
                print("    " + line)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(sys.argv[1:])
