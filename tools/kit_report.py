#!/usr/bin/env python3
"""The one reader of the self-test kit's report: the head of result.txt, or
of the runner's output, as the runner writes it (kit/build.cpp, then
kit/facts.cpp), turned into named facts. A line that is not in its form
fails the reading, so that whatever reads the facts fails with it.

usage: kit_report.py FILE
  prints NAME=VALUE, one fact a line, in the head's order, each part of a
  fact after it; exit 1, saying which line differs, when the head is not in
  its form.

Standard library only: it runs on Debian's python3 and on the Python of
GitHub's Windows images. As a module: facts(lines), or read(path).
"""

import re
import sys

# The calculator's verdict when it is the kit's own.
KITS_OWN_CALCULATOR = "the one this kit was built with"

# The head, line by line in its order: the label, the fact's name, and the
# form of its value, whose named groups are facts of their own.
HEAD = [
    ("Kit version", "kit_version", r"[0-9]+\.[0-9]+\.[0-9]+"),
    # In BUILDINFO.txt's words (tools/build_info.sh).
    ("Built from commit", "commit", r"[0-9a-f]{40}(, with changes that are not committed)?|unknown \([^()]+\)"),
    ("Calculator SHA-256", "calculator_sha256", r"[0-9a-f]{64}|none, lpg-density\.exe .+"),
    ("Calculator", "calculator",
     re.escape(KITS_OWN_CALCULATOR) + r"|NOT the one this kit was built with, whose SHA-256 is [0-9a-f]{64}"),
    ("Windows", "windows", r"(?P<windows_version>[0-9]+\.[0-9]+\.[0-9]+)( (?P<windows_release>[^()]+))? "
     r"\((?P<machine>x86|x64|ARM64|machine 0x[0-9A-F]{8}), (?P<programs>native|WOW64|WOW64 emulation)\)"),
    ("SSE2", "sse2", r"yes|no"),
    ("ANSI code page", "ansi_code_page", r"[0-9]+"),
    ("OEM code page", "oem_code_page", r"[0-9]+"),
    ("UI language", "ui_language", r"[a-z]*-[A-Z]*"),
    ("Display scale", "display_scale", r"(?P<dpi>[0-9]+) dpi \((?P<scale_percent>[0-9]+) %\)"),
    ("Wine", "wine", r"no|[0-9]+\.[0-9]+.*|yes, of an unknown version"),
    ("Elevated", "elevated", r"yes|no|unknown: .+"),
]


class ReportError(Exception):
    """The head is not in the form the runner writes."""


def facts(lines):
    """The named facts of the head of lines (without their line ends), in
    its order: each fact, then its parts that are there."""
    named = {}
    for number, (label, name, form) in enumerate(HEAD):
        line = lines[number] if number < len(lines) else None
        value = line[len(label) + 2:] if line is not None and line.startswith(label + ": ") else None
        match = re.fullmatch(form, value) if value is not None else None
        if not match:
            raise ReportError("line {} is {}, where '{}: ' and a value of the form {} come".format(
                number + 1, "missing" if line is None else repr(line), label, form))
        named[name] = value
        named.update((part, text) for part, text in match.groupdict().items() if text is not None)
    return named


def read(path):
    """The facts of the file the runner wrote, or of its output kept in a
    file: UTF-8, with or without its byte order mark and Windows' line ends."""
    with open(path, encoding="utf-8-sig", errors="replace") as report:
        try:
            return facts(report.read().splitlines())
        except ReportError as error:
            raise ReportError("{}: {}".format(path, error)) from None


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__.split("\n\n")[1])
    try:
        found = read(sys.argv[1])
    except (OSError, ReportError) as error:
        sys.exit("kit_report.py: {}".format(error))
    sys.stdout.reconfigure(encoding="utf-8")
    for name, value in found.items():
        print("{}={}".format(name, value))
