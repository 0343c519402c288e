"""./lpg rehearse: the workflow run on this machine from its own file, as on
a push of the version tag: each job after those it needs, each leg in a
fresh clone of HEAD. The Linux job runs the leg of this machine's Debian,
the Windows job every leg under Wine (the prefix and X server that ./lpg
gives), then once on each kit it must refuse; the release once for each
state a release may be in, against a stand-in gh. Ends with one line for
each job and leg, and exit status 1 when any failed. Its files, each leg's
step logs among them, go to build/rehearsal.
"""

import glob
import os
import re
import shutil
import subprocess
import sys
import zipfile

import yaml

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "rehearse"))
from expressions import Unsupported, condition, interpolate, value_of  # noqa: E402
from runner import ROOT, Leg  # noqa: E402

OUT = os.path.join(ROOT, "build", "rehearsal")
KIT = "lpg-density-selftest/"


# Each kit the Windows job must refuse, made from the real one (its members
# replaced), and the step that exists to refuse it.
def failing_program(kit, linux):
    # A stand-in of the win32 build that ends with -1, under a program's name.
    found = glob.glob(os.path.join(linux, "build/win32/**/standin_exit_minus_one.exe"), recursive=True)
    return {"model_test.exe": open(found[0], "rb").read()} if found else None


def no_error_mode_case(kit, linux):
    # The runner passes its environment on: the process test then runs
    # without the case that shows the error mode passed on.
    script = kit.read(KIT + "run-tests.cmd")
    return {"run-tests.cmd": script.replace(b"setlocal\r\n", b'setlocal\r\nset "GTEST_FILTER=-StartedByTheKit.*"\r\n')}


def no_result(kit, linux):
    # A folder where result.txt would be, which the runner cannot write.
    return {"result.txt/": b""}


FAULTS = [("a test program that fails", failing_program, "run-tests.cmd"),
          ("the error mode's case missing", no_error_mode_case, "The facts and the error mode on real Windows"),
          ("no result.txt written", no_result, "The facts and the error mode on real Windows")]
# The release as gh finds it, and what publishing must ask gh to do.
RELEASES = [("no release yet", "none", ["release create"]),
            ("a draft", "draft", ["release delete", "release create"]),
            ("published with the same files", "published", [])]


def main():
    workflow = yaml.safe_load(open(os.path.join(ROOT, ".github/workflows/ci.yml"), encoding="utf-8"))
    shutil.rmtree(OUT, ignore_errors=True)
    os.makedirs(os.path.join(OUT, "artifacts"))
    version = re.search(r"project\(lpg-density VERSION (\S+)", open(os.path.join(ROOT, "CMakeLists.txt")).read())[1]
    sha = subprocess.run(["git", "-C", ROOT, "rev-parse", "HEAD"], capture_output=True, text=True, check=True).stdout
    github = {"ref": "refs/tags/v" + version, "ref_name": "v" + version, "sha": sha.strip(), "event_name": "push",
              "repository": "rehearsal/lpg-density", "token": "rehearsal-token", "workflow": workflow["name"],
              "event": {"repository": {"private": False}}}
    debian = re.search(r'^VERSION_ID="?(\d+)', open("/etc/os-release").read(), re.M)[1]
    print("{} at {}, as on a push of its tag v{}, on Debian {}".format(workflow["name"], sha[:12], version, debian))
    needs, lines, linux = {}, [], ""
    for job_id in order(workflow["jobs"]):
        job = workflow["jobs"][job_id]
        ids = as_list(job.get("needs", []))
        contexts = {"github": github, "needs": {i: needs[i] for i in ids}, "env": {}, "matrix": {},
                    "status": {"failed": any(needs[i]["result"] != "success" for i in ids)}}
        contexts["env"] = value_of(workflow.get("env", {}), contexts)
        publishes = any("GH_TOKEN" in step.get("env", {}) for step in job["steps"])
        results, outputs, first = [], {}, None
        if not condition(job.get("if"), contexts):
            lines.append("{}: skipped, as {}".format(job_id, "a job it needs did not pass" if contexts["status"]["failed"]
                                                   else "its if: says"))
            needs[job_id] = {"outputs": {}, "result": "skipped"}
            continue
        for matrix in expand(job.get("strategy", {}).get("matrix"), contexts):
            leg = dict(contexts, matrix=matrix)
            name, container = interpolate(job.get("name", job_id), leg), interpolate(job.get("container", ""), leg)
            windows = str(value_of(job["runs-on"], leg)).startswith("windows")
            if container and "debian:" + debian not in container and debian not in map(str, matrix.values()):
                # Nothing here says it failed: the jobs that need it run.
                lines.append("{}: not rehearsed on this machine, which is Debian {} ({})".format(name, debian, container))
                results.append("success")
            else:
                for title, state, expected in RELEASES if publishes else [("", None, None)]:
                    title = "{} ({})".format(name, title) if title else name
                    folder = os.path.join(OUT, slug(title))
                    gh = state and stand_in_gh(os.path.join(folder, "gh"), state, github, contexts["env"])
                    run = Leg(title, folder, job, leg, os.path.join(OUT, "artifacts"), windows, gh)
                    run.run()
                    if state and not run.failed_at:
                        run.failed_at = released(os.path.join(folder, "gh"), expected, github)
                    lines.append(outcome(run, container and "its container {} not run: this machine instead".format(
                        container)))
                    results.append("failure" if run.failed_at else "success")
                    outputs.update(run.outputs)
                    linux = linux or (not windows and container and run.work)
                    first = first or (windows and (leg, name, run.failed_at))
        needs[job_id] = {"outputs": outputs, "result": "failure" if "failure" in results else
                         "success" if "success" in results else "skipped"}
        if first:
            lines += [fault_leg(job, first, what, make, step, linux) for what, make, step in FAULTS]
    print("\n" + "\n".join(lines))
    failed = [line for line in lines if ": passed" not in line and ": not rehearsed" not in line]
    print("the rehearsal FAILED" if failed else "the rehearsal passed")
    return 1 if failed else 0


def outcome(run, note=""):
    replaced = ", its steps replaced: " + "; ".join(run.replaced) if run.replaced else ""
    note = " ({})".format(note) if note else ""
    return "{}: {}{}".format(run.name, "failed at step " + run.failed_at if run.failed_at else
                             "passed" + replaced, note)


def fault_leg(job, first, what, make, step, linux):
    """The Windows job, on its first image alone, on a kit with one fault: it
    must fail at the step that exists for that fault."""
    contexts, name, failed_at = first
    name = "{}, a kit with {}".format(name, what)
    if failed_at:
        return "{}: failed: not tried, as the real kit failed there too".format(name)
    store = os.path.join(OUT, slug(name), "artifacts")
    shutil.copytree(os.path.join(OUT, "artifacts"), store)
    for path in glob.glob(os.path.join(store, "*", "lpg-density-selftest.zip")):
        with zipfile.ZipFile(path) as kit:
            members, changed = {i.filename: kit.read(i) for i in kit.infolist()}, make(kit, linux)
        if not changed:
            return "{}: failed: no such kit could be made".format(name)
        members.update({KIT + member: data for member, data in changed.items()})
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as kit:
            for member, data in members.items():
                kit.writestr(member, data)
    run = Leg(name, os.path.join(OUT, slug(name)), job, contexts, store, True)
    run.run()
    if run.failed_at == step:
        return "{}: passed: refused, as it must be, at step {}".format(name, step)
    return "{}: failed: {}, where step {} must fail".format(name, run.failed_at and "failed at step " +
                                                             run.failed_at or "it passed", step)


def stand_in_gh(folder, state, github, env):
    """The folder of a gh that answers as GitHub does for a release in
    state (none, draft, published with the files of the download)."""
    os.makedirs(os.path.join(folder, "published"))
    open(os.path.join(folder, "asked"), "w").close()
    with open(os.path.join(folder, "release"), "w") as out:
        out.write(state)
    with open(os.path.join(folder, "tags"), "w") as out:
        out.write("refs/tags/v1.0.0\n" + github["ref"] + "\n")
    for path in glob.glob(os.path.join(OUT, "artifacts", "dist-" + env.get("RELEASE_BUILT_ON", ""), "*")):
        if state == "published":
            shutil.copy(path, os.path.join(folder, "published"))
    os.makedirs(os.path.join(folder, "bin"))
    with open(os.path.join(folder, "bin", "gh"), "w") as out:
        out.write('#!/bin/sh\nexec python3 "{}" "{}" "$@"\n'.format(os.path.join(ROOT, "tools/rehearse/gh.py"), folder))
    os.chmod(os.path.join(folder, "bin", "gh"), 0o755)
    return os.path.join(folder, "bin")


def released(folder, expected, github):
    """What the release did wrong, by what gh was asked to do and the
    BUILDINFO.txt it was given; None when nothing."""
    done = [" ".join(line.split()[:2]) for line in open(os.path.join(folder, "asked"))
            if re.match(r"release (create|delete) ", line)]
    if done != expected:
        return "Publish (gh was asked to {}, not to {})".format(", ".join(done) or "do nothing",
                                                                 ", ".join(expected) or "do nothing")
    try:
        info = open(os.path.join(folder, "published", "BUILDINFO.txt"), encoding="utf-8").read().splitlines()
    except OSError:
        return "Publish (no BUILDINFO.txt published)"
    sources = [line for line in info if line.startswith("Source:")]
    return None if sources == ["Source: " + github["sha"]] else "Publish (BUILDINFO.txt says {})".format(sources)


def order(jobs):
    """The jobs, each after those it needs."""
    done = []
    while len(done) < len(jobs):
        ready = [j for j in jobs if j not in done and all(n in done for n in as_list(jobs[j].get("needs", [])))]
        if not ready:
            raise Unsupported("the jobs' needs make a cycle")
        done.append(ready[0])
    return done


def as_list(value):
    return [value] if isinstance(value, str) else list(value)


def expand(matrix, contexts):
    """The legs of a matrix: each combination of its lists, then its
    include, each entry added to the legs it matches or as a leg of its
    own."""
    matrix = value_of(matrix or {}, contexts)
    if not isinstance(matrix, dict) or "exclude" in matrix:
        raise Unsupported("a matrix the rehearsal does not expand: {!r}".format(matrix))
    legs = [{}]
    for key, values in matrix.items():
        if key != "include":
            legs = [dict(leg, **{key: value}) for leg in legs for value in as_list(values)]
    for extra in matrix.get("include", []):
        matching = [leg for leg in legs if leg and all(leg[k] == v for k, v in extra.items() if k in leg)]
        for leg in matching or [legs.append({}) or legs[-1]]:
            leg.update(extra)
    return [leg for leg in legs if leg] or [{}]


def slug(name):
    return re.sub(r"[^A-Za-z0-9.]+", "-", name).strip("-.").lower()


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Unsupported as error:
        print("the rehearsal FAILED: {}".format(error))
        sys.exit(1)
