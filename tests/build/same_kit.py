"""Whether two self-test kits are the same but for the commit their runner
names: the runner keeps the commit in an array of a fixed size, so with its
words blanked, and the PE checksum that covers them, kits of the same
sources are the same bytes.

usage: same_kit.py WHAT FIRST_KIT FIRST_COMMIT SECOND_KIT [SECOND_COMMIT]

FIRST_COMMIT is the commit the first kit's runner must name once, as
BUILDINFO.txt words it; SECOND_COMMIT, if given, the one the second kit's
must name in the same place. WHAT names the two in the failure's words.
"""

import sys
import zipfile

import pefile

RUNNER = "lpg-density-selftest/kit_runner.exe"


def members(path):
    with zipfile.ZipFile(path) as kit:
        return {info.filename: kit.read(info) for info in kit.infolist()}


def blanked(kit, at):
    runner = kit[RUNNER]
    end = at
    while runner[end : end + 2] != b"\0\0":
        end += 2
    runner = runner[:at] + bytes(end - at) + runner[end:]
    checksum = pefile.PE(data=runner, fast_load=True).OPTIONAL_HEADER.get_field_absolute_offset("CheckSum")
    return dict(kit, **{RUNNER: runner[:checksum] + bytes(4) + runner[checksum + 4 :]})


def words(commit):
    return commit.encode("utf-16-le") + b"\0\0"


def main(what, first_kit, first_commit, second_kit, second_commit=None):
    first, second = members(first_kit), members(second_kit)
    at = first[RUNNER].find(words(first_commit))
    if at < 0 or first[RUNNER].count(words(first_commit)) != 1:
        return "FAIL: %s: the first kit's runner does not name the commit once as BUILDINFO.txt: %s" % (what, first_commit)
    if second_commit is not None and second[RUNNER][at : at + len(words(second_commit))] != words(second_commit):
        return "FAIL: %s: the second kit's runner does not name the commit BUILDINFO.txt names: %s" % (what, second_commit)
    if blanked(first, at) != blanked(second, at):
        return "FAIL: %s differ in more than the commit their runner names" % what
    return None


if __name__ == "__main__":
    if len(sys.argv) not in (5, 6):
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
