"""Unpacks the self-test kit into a folder whose path has a space and
Cyrillic letters, as on a tester's desktop, and records the SHA-256 of the
very zip unpacked: the release later compares it with the kit it publishes.

usage: unpack.py ZIP IMAGE

Writes RUNNER_TEMP/ran/IMAGE.sha256 as sha256sum would, and gives the later
steps KIT (the unpacked kit) and RECORD (that file) through GITHUB_ENV.
"""

import hashlib
import os
import sys
import zipfile

from kit import append, fail

if len(sys.argv) != 3:
    fail("usage: unpack.py ZIP IMAGE")
archive, image = sys.argv[1:]
temp = os.environ.get("RUNNER_TEMP") or fail("RUNNER_TEMP is not set")

with open(archive, "rb") as data:
    digest = hashlib.sha256(data.read()).hexdigest()
ran = os.path.join(temp, "ran")
os.makedirs(ran, exist_ok=True)
record = os.path.join(ran, image + ".sha256")
with open(record, "w", encoding="ascii", newline="\n") as out:
    out.write(digest + "  lpg-density-selftest.zip\n")

folder = os.path.join(temp, "самопроверка lpg")
with zipfile.ZipFile(archive) as kit:
    kit.extractall(folder)
unpacked = os.path.join(folder, "lpg-density-selftest")
if not os.path.isfile(os.path.join(unpacked, "run-tests.cmd")):
    fail("the zip holds no lpg-density-selftest\\run-tests.cmd")
append("GITHUB_ENV", "RECORD={}\nKIT={}\n".format(record, unpacked))
print("ok: the kit {} unpacked into {}".format(digest, unpacked))
