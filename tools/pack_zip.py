#!/usr/bin/env python3
"""Packs files into one zip whose bytes depend only on the files' contents and
names: fixed dates, no owner, every entry an ordinary file that its owner may
write and everyone may read, entries in name order, all under one top folder.
Text files given with --text get Windows line ends.

usage: pack_zip.py OUTPUT.zip FOLDER [NAME=PATH | --text NAME=PATH]...
       (NAME: the file's name inside FOLDER in the zip)
"""
import stat
import sys
import zipfile


def read(path, text):
    with open(path, "rb") as f:
        data = f.read()
    return data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n") if text else data


def main():
    output, folder = sys.argv[1], sys.argv[2]
    entries = {}
    arguments = iter(sys.argv[3:])
    for argument in arguments:
        text = argument == "--text"
        if text:
            argument = next(arguments)
        name, path = argument.split("=", 1)
        entries[name] = read(path, text)
    with zipfile.ZipFile(output, "w") as archive:
        for name in sorted(entries):
            info = zipfile.ZipInfo(folder + "/" + name, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            # Unix mode bits, which unzip applies: left at 0, zipfile would
            # write 0600 and unzip give files only their owner may read. The
            # MS-DOS attributes in the low bits stay 0, a plain file, for
            # Windows.
            info.create_system = 3
            info.external_attr = (stat.S_IFREG | 0o644) << 16
            archive.writestr(info, entries[name], compresslevel=9)


if __name__ == "__main__":
    main()
