"""A stand-in for GitHub's gh in the rehearsal's release job: it writes each
command it is given to STATE/asked, and answers the commands publish.sh
gives as GitHub does for the release that STATE/release names (none, draft
or published, the files of the last in STATE/published). Any other command
fails, so that a change of publish.sh shows.

usage: gh.py STATE ARGUMENT...
"""

import os
import shutil
import sys

state, args = sys.argv[1], sys.argv[2:]
with open(os.path.join(state, "asked"), "a") as log:
    log.write(" ".join(args) + "\n")
with open(os.path.join(state, "release")) as current:
    release = current.read().strip()
published = os.path.join(state, "published")


def option(name):
    return args[args.index(name) + 1] if name in args[:-1] else None


def become(new):
    with open(os.path.join(state, "release"), "w") as out:
        out.write(new)


command = args[:2]
if command == ["release", "view"] and option("--jq") == ".isDraft":
    if release == "none":
        sys.exit(print("release not found", file=sys.stderr) or 1)
    print("true" if release == "draft" else "false")
elif command == ["release", "download"] and release == "published" and option("--pattern"):
    shutil.copy(os.path.join(published, option("--pattern")), option("--output"))
elif command == ["release", "delete"] and release == "draft":
    become("none")
elif args[:1] == ["api"] and any(a.endswith("/git/matching-refs/tags/v") for a in args):
    print(open(os.path.join(state, "tags")).read(), end="")
elif command == ["release", "create"] and release == "none" and "--verify-tag" in args:
    files = []
    for arg in args[3:]:
        if arg.startswith("--"):
            break
        files.append(arg)
    for name in files:
        shutil.copy(name, published)
    become("published")
    print("https://github.com/rehearsal/lpg-density/releases/tag/" + args[2])
else:
    sys.exit(print("gh (the rehearsal's): GitHub would not answer this here: " + " ".join(args), file=sys.stderr) or 1)
