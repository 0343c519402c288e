#!/usr/bin/env python3
"""Which presets ./lpg test runs, with how many jobs, and how many virtual
screens each needs, from what ctest says its matching tests are.

Usage: test_plan.py CORES PRESET=LISTING...

Each LISTING is the output of `ctest --preset PRESET --show-only=json-v1`
with the run's selection. Prints one line for each preset that holds a
matching test:

    PRESET JOBS TESTS SCREEN_TESTS SCREENS

JOBS is how many of its tests may run at once: as many as the machine has
cores, for every preset alike. The presets' runs go side by side, and the
long tests (the kit, the builds of copies, the windows) are nearly all the
Windows build's: a share of the cores by its count of tests would hold them
to a few at a time while the host's quick tests and the fuzzer are long
done. SCREEN_TESTS those that need the resource "screens"; SCREENS how many
screens to start for them: one each, but no more than half the cores (each
screen is a virtual X server and a Wine prefix, a test on it a Wine process
or two) and no more than six. A preset with no matching test is left out;
no line at all means that no test matches.
"""

import json
import sys

MAX_SCREENS = 6


def needs_screen(test):
    for prop in test.get("properties", []):
        if prop["name"] != "RESOURCE_GROUPS":
            continue
        for group in prop["value"]:
            for requirement in group["requirements"]:
                if requirement[".type"] == "screens":
                    return True
    return False


def plan(cores, listings):
    """listings: (preset, ctest's json) pairs; returns the lines' fields."""
    counts = []
    for preset, listing in listings:
        tests = listing.get("tests", [])
        if tests:
            counts.append((preset, len(tests), sum(1 for test in tests if needs_screen(test))))
    rows = []
    for preset, count, screen_tests in counts:
        jobs = max(1, cores)
        screens = min(screen_tests, max(1, cores // 2), MAX_SCREENS)
        rows.append((preset, jobs, count, screen_tests, screens))
    return rows


def main():
    if len(sys.argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    cores = int(sys.argv[1])
    listings = []
    for argument in sys.argv[2:]:
        preset, _, path = argument.partition("=")
        with open(path, encoding="utf-8") as listing:
            listings.append((preset, json.load(listing)))
    for row in plan(cores, listings):
        print(" ".join(str(field) for field in row))
    return 0


if __name__ == "__main__":
    sys.exit(main())
