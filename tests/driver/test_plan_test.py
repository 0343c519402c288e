#!/usr/bin/env python3
"""How tools/test_plan.py shares the cores and counts the screens, on
listings made here in the shape of ctest's --show-only=json-v1."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import test_plan  # noqa: E402

SCREEN = {"name": "RESOURCE_GROUPS", "value": [{"requirements": [{".type": "screens", "slots": 1}]}]}
OTHER_RESOURCE = {"name": "RESOURCE_GROUPS", "value": [{"requirements": [{".type": "licences", "slots": 1}]}]}


def listing(plain, on_screen, other=0):
    tests = [{"name": "t%d" % i, "properties": []} for i in range(plain)]
    tests += [{"name": "s%d" % i, "properties": [SCREEN]} for i in range(on_screen)]
    tests += [{"name": "o%d" % i, "properties": [OTHER_RESOURCE]} for i in range(other)]
    return {"tests": tests}


class Plan(unittest.TestCase):
    def test_rows(self):
        cases = [
            # cores, (preset, plain tests, screen tests), the rows
            (4, [("host", 0, 0), ("win32", 0, 1)], [("win32", 4, 1, 1, 1)]),
            (2, [("win32", 1, 5)], [("win32", 2, 6, 5, 1)]),
            (1, [("win32", 0, 3)], [("win32", 1, 3, 3, 1)]),
            (32, [("win32", 0, 9)], [("win32", 32, 9, 9, 6)]),
            (16, [("host", 6, 0), ("fuzz", 1, 0), ("win32", 4, 5)], [
                ("host", 16, 6, 0, 0), ("fuzz", 16, 1, 0, 0), ("win32", 16, 9, 5, 5)]),
            # The Windows build, which holds the long tests, is not held to
            # a share by its count beside the host's many quick ones.
            (2, [("host", 11, 0), ("fuzz", 1, 0), ("win32", 3, 12)], [
                ("host", 2, 11, 0, 0), ("fuzz", 2, 1, 0, 0), ("win32", 2, 15, 12, 1)]),
            (4, [("host", 0, 0), ("fuzz", 0, 0)], []),
        ]
        for cores, presets, rows in cases:
            with self.subTest(cores=cores, presets=presets):
                listings = [(preset, listing(plain, screens)) for preset, plain, screens in presets]
                self.assertEqual(test_plan.plan(cores, listings), rows)

    def test_other_resources_need_no_screen(self):
        self.assertEqual(test_plan.plan(8, [("win32", listing(0, 1, other=2))]), [("win32", 8, 3, 1, 1)])


if __name__ == "__main__":
    unittest.main()
