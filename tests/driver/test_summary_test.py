#!/usr/bin/env python3
"""What the end of ./lpg test shows of a failed run, on the small report
summary.xml beside this file: a test of each kind that it tells apart."""

import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import test_summary  # noqa: E402

FIXTURE = os.path.join(HERE, "summary.xml")
PASSED_ONLY = """<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="passed" tests="1"><testcase name="icon_source_test" status="run"/></testsuite>
"""


def shown_under(lines, test):
    """The lines shown under FAILED TEST, up to the next failed test."""
    start = lines.index("FAILED " + test) + 1
    end = next((i for i in range(start, len(lines)) if lines[i].startswith("FAILED ")), len(lines))
    return lines[start:end]


class Summary(unittest.TestCase):
    def setUp(self):
        self.failed, self.lines = test_summary.summary([FIXTURE])

    def test_failed_tests_by_name_passed_ones_left_out(self):
        named = [line for line in self.lines if line.startswith("FAILED ")]
        self.assertEqual(
            named, ["FAILED dialog_test_ru", "FAILED dist_test", "FAILED random_actions_test", "FAILED process_test"]
        )
        self.assertEqual(self.failed, 4)

    def test_each_googletest_failure_once_with_its_message(self):
        # The first failure is reported by two cases in the same words: it is
        # shown once.
        self.assertEqual(
            shown_under(self.lines, "dialog_test_ru"),
            [
                "  tests/windows/main_dialog_test.cpp:41",
                "      Expected equality of these values:",
                "        text(IDC_TEMP)",
                '          Which is: "4"',
                '        "40"',
                "  tests/windows/main_dialog_test.cpp:77",
                "      Value of: closed",
                "        Actual: false",
            ],
        )

    def test_lines_shown_are_cut_at_their_limits(self):
        cases = [
            # test, what is shown under it
            ("dist_test", ["  FAIL: ./lpg dist failed:"] + ["      detail %d" % i for i in range(1, 13)]),
            ("random_actions_test", ["  its last lines:"] + ["    step %d" % i for i in range(2, 17)]),
            ("process_test", ["  no output (a time-out or a crash: see ctest's line above)"]),
        ]
        for test, shown in cases:
            with self.subTest(test=test):
                self.assertEqual(shown_under(self.lines, test), shown)


class ExitStatus(unittest.TestCase):
    def run_main(self, *reports):
        argv = sys.argv
        sys.argv = ["test_summary.py", *reports]
        out = io.StringIO()
        try:
            with redirect_stdout(out):
                return test_summary.main(), out.getvalue()
        finally:
            sys.argv = argv

    def test_fails_when_any_report_of_several_holds_a_failure(self):
        with tempfile.NamedTemporaryFile("w", suffix=".xml", delete=False) as passed:
            passed.write(PASSED_ONLY)
        try:
            self.assertEqual(self.run_main(passed.name), (0, ""))
            status, out = self.run_main(passed.name, FIXTURE)
            self.assertEqual(status, 1)
            self.assertIn("FAILED process_test\n", out)
        finally:
            os.unlink(passed.name)


if __name__ == "__main__":
    unittest.main()
