#!/usr/bin/env python3
"""Packs the self-test kit: the programs given, run-tests.cmd and the tester's
README, into one zip whose bytes depend only on the files' contents.

usage: make_kit.py OUTPUT.zip NAME=PATH...   (NAME: the program's name in the kit)
"""
import os
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
TEXTS = ["run-tests.cmd", "README.txt"]  # with Windows line ends


def main():
    output = sys.argv[1]
    entries = {}
    for argument in sys.argv[2:]:
        name, path = argument.split("=", 1)
        with open(path, "rb") as f:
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
