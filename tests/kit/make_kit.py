#!/usr/bin/env python3
"""Packs the self-test kit: the calculator, the Windows test programs that need
no X server, run-tests.cmd and the tester's README, into one zip whose bytes
depend only on the files' contents.

usage: make_kit.py WIN32_BUILD_DIR OUTPUT.zip
"""
import os
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))

# name in the kit: where the build puts it
PROGRAMS = {
    "lpg-density.exe": "lpg-density.exe",
    "model_test.exe": "tests/windows/model_test_win32.exe",
    "dialog_test.exe": "tests/windows/dialog_test.exe",
    "random_actions_test.exe": "tests/windows/random_actions_test.exe",
    "process_test.exe": "tests/windows/process_test.exe",
}
TEXTS = ["run-tests.cmd", "README.txt"]  # with Windows line ends


def main():
    build, output = sys.argv[1], sys.argv[2]
    entries = {}
    for name, path in PROGRAMS.items():
        with open(os.path.join(build, path), "rb") as f:
            entries[name] = f.read()
    for name in TEXTS:
        with open(os.path.join(HERE, name), "rb") as f:
            entries[name] = f.read().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
    temporary = output + ".part"
    with zipfile.ZipFile(temporary, "w") as kit:
        for name in sorted(entries):
            info = zipfile.ZipInfo("lpg-density-selftest/" + name, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0  # MS-DOS: no Unix owner or mode bits
            info.external_attr = 0
            kit.writestr(info, entries[name], compresslevel=9)
    os.replace(temporary, output)


if __name__ == "__main__":
    main()
