"""The rehearsal's gh: it writes each command to STATE/asked and answers
those publish.sh gives as GitHub does for the release of TAG that
STATE/release says is there (none, draft, published with the files in
STATE/published); any other command fails.

usage: rehearse_gh.py STATE TAG ARGUMENT...
"""

import os
import shutil
import sys

state, tag, args = sys.argv[1], sys.argv[2], sys.argv[3:]
print(" ".join(args), file=open(os.path.join(state, "asked"), "a"))
release, command = open(os.path.join(state, "release")).read(), args[:2]
option = dict(zip(args, args[1:] + [""]))
if command == ["release", "view"] and option.get("--jq") == ".isDraft" and release == "none":
    sys.exit(print("release not found", file=sys.stderr) or 1)
elif command == ["release", "view"] and option.get("--jq") == ".isDraft":
    print("true" if release == "draft" else "false")
elif command == ["release", "download"] and release == "published" and "--pattern" in option:
    shutil.copy(os.path.join(state, "published", option["--pattern"]), option["--output"])
elif command == ["release", "delete"] and release == "draft":
    shutil.rmtree(os.path.join(state, "published"))
    os.mkdir(os.path.join(state, "published"))
    print("none", end="", file=open(os.path.join(state, "release"), "w"))
elif args[:1] == ["api"] and any(a.endswith("/git/matching-refs/tags/v") for a in args):
    print("refs/tags/v1.0.0\nrefs/tags/" + tag)
elif command == ["release", "create"] and release == "none" and args[2] == tag and "--verify-tag" in args:
    for name in args[3:args.index(next(a for a in args if a.startswith("--")))]:
        shutil.copy(name, os.path.join(state, "published"))
    print("published", end="", file=open(os.path.join(state, "release"), "w"))
else:
    sys.exit(print("gh (the rehearsal's): GitHub would not answer this here: " + " ".join(args), file=sys.stderr) or 1)
