"""./lpg rehearse: the workflow run on this machine from its own file, as on a
push of the version tag, each leg of each job in a fresh clone of HEAD, its
files in build/rehearsal. The Debian job of this machine's Debian runs here,
the other's in a bare root of its Debian that debootstrap makes, each with
only the environment the runner gives a container's step; the Windows job
every leg under Wine (./lpg gives the prefix and the X server), then on kits
it must refuse; the release once for each state a release may be in, against
a stand-in gh. Each step's output is shown as it comes. Ends with one line
for each job and leg, and exit status 1 when any failed.
"""

import contextlib
import fnmatch
import glob
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import zipfile

import yaml

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT, KIT = os.path.join(ROOT, "build", "rehearsal"), "lpg-density-selftest/"
# The Debian images' PATH, the one variable of theirs a step gets.
PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
# What Wine needs of this machine, where Windows would be.
WINE = ("DISPLAY", "WINEPREFIX", "WINEARCH", "WINEDEBUG", "WINEDLLOVERRIDES")
# How this machine reaches the package registries, which a runner reaches
# without: a site's own certificate authority and proxy.
NETWORK = ("NODE_EXTRA_CA_CERTS", "SSL_CERT_FILE", "SSL_CERT_DIR", "http_proxy", "https_proxy", "no_proxy",
           "HTTP_PROXY", "HTTPS_PROXY", "NO_PROXY")
# A container's workspace, temporary folder and HOME, as the runner mounts
# them; and the Debian images' mirror, which their apt uses.
CONTAINER = {"work": "/__w/lpg-density/lpg-density", "temp": "/__w/_temp", "home": "/github/home"}
SUITES, MIRROR = {"12": "bookworm", "13": "trixie"}, "http://deb.debian.org/debian"
# debootstrap's roots, kept where they outlive the build folder of a fresh
# clone, which CI and every rehearsal start from: made once, each job's root
# is unpacked anew from it.
CACHE = os.path.join(os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "lpg-density")
FAULTS = [  # each kit the Windows job must refuse, and the step there for it
    # The kit test's stand-in, which ends with -1 under a program's name.
    ("a test program that fails", "run-tests.cmd", lambda kit, linux: {"model_test.exe": open(
        os.path.join(linux, "build/win32/tests/kit/standin.exe"), "rb").read()}),
    # The runner passes its environment on: the process test then runs
    # without the case that shows the error mode passed on.
    ("the error mode's case missing", "The facts and the error mode on real Windows", lambda kit, linux: {
        "run-tests.cmd": kit.read(KIT + "run-tests.cmd").replace(
            b"setlocal\r\n", b'setlocal\r\nset "GTEST_FILTER=-StartedByTheKit.*"\r\n')}),
    # A folder where result.txt would be, which the runner cannot write.
    ("no result.txt written", "The facts and the error mode on real Windows", lambda kit, linux: {"result.txt/": b""}),
    # A runner whose reason for a missing DLL, or one of whose fact lines, is
    # not the one it should write: the text changed in place, its length
    # kept. A fact line's form is the report's reader's (tools/kit_report.py).
    ("a missing DLL misnamed", "A program without its DLL ends at once, with no box",
     lambda kit, linux: {"kit_runner.exe": respelt(kit, "a DLL was not found", "a DLL was not FOUND")}),
    ("a fact line changed", "The facts and the error mode on real Windows",
     lambda kit, linux: {"kit_runner.exe": respelt(kit, "Wine: ", "Wine :")}),
]
# The release as gh finds it, and what publishing must ask gh to do.
RELEASES = [("no release yet", "none", ["release create"]),
            ("a draft", "draft", ["release delete", "release create"]),
            ("published with the same files", "published", [])]
# The keys the rehearsal runs, each where the workflow has it; what GitHub
# alone acts on (on, which YAML 1.1 reads as true, concurrency, permissions)
# it leaves to GitHub.
KEYS = {"workflow": {"name", True, "concurrency", "permissions", "env", "defaults", "jobs"},
        "job": {"name", "needs", "if", "runs-on", "container", "timeout-minutes", "strategy", "env", "outputs",
                "permissions", "steps"},
        "strategy": {"fail-fast", "matrix"},
        "step": {"name", "id", "if", "uses", "with", "run", "env", "timeout-minutes"}}


class Unsupported(Exception):
    """What the rehearsal cannot do as GitHub would: it fails, rather than
    take it for empty."""


def respelt(kit, text, instead):
    """The kit's runner with its one wide text TEXT spelt INSTEAD."""
    runner, old, new = kit.read(KIT + "kit_runner.exe"), text.encode("utf-16-le"), instead.encode("utf-16-le")
    if runner.count(old) != 1:
        raise Unsupported("kit_runner.exe holds {} texts '{}'".format(runner.count(old), text))
    return runner.replace(old, new)


def known(what, keys, kind):
    unknown = ", ".join(map(str, set(keys) - KEYS[kind]))
    if unknown:
        raise Unsupported("{} has {}, which the rehearsal does not run".format(what, unknown))


# The ${{ }} expressions of the forms the workflow uses: a member of a
# context, a 'string', !X, and these functions, each called with the leg's
# contexts first. Of the status functions it calls only cancelled(); an if:
# without one is success() && it (condition).
FUNCTIONS = {
    "fromjson": lambda contexts, value: json.loads(value),
    "join": lambda contexts, values, separator=",": separator.join(map(text, values)),
    "startswith": lambda contexts, value, start: text(value).lower().startswith(text(start).lower()),
    "cancelled": lambda contexts: False,
}
STATUS = re.compile(r"\bcancelled\(", re.I)


def evaluate(source, contexts):
    source = source.strip()
    call = re.fullmatch(r"(\w+)\((.*)\)", source, re.S)
    if source.startswith("!"):
        return not truth(evaluate(source[1:], contexts))
    if call and call[1].lower() in FUNCTIONS:
        values = [evaluate(a, contexts) for a in arguments(call[2], source)]
        try:
            return FUNCTIONS[call[1].lower()](contexts, *values)
        except (TypeError, ValueError) as error:
            raise Unsupported("the expression '{}' fails: {}".format(source, error))
    if re.fullmatch(r"'(?:[^']|'')*'", source):
        return source[1:-1].replace("''", "'")
    if re.fullmatch(r"[A-Za-z_][\w-]*(\.[A-Za-z_][\w-]*)*", source):
        name, *members = source.split(".")
        if name not in contexts or name == "failed":
            raise Unsupported("the expression '{}' reads a context the rehearsal has not".format(source))
        value = contexts[name]
        for member in members:  # a missing member is null, as on GitHub
            value = value.get(member) if isinstance(value, dict) else None
        return value
    raise Unsupported("the expression '{}' is of a form the rehearsal does not evaluate".format(source))


def arguments(inside, source):
    """A call's arguments: split at its commas outside strings and calls."""
    parts, depth, quoted, start = [], 0, False, 0
    for at, char in enumerate(inside):
        quoted ^= char == "'"
        depth += 0 if quoted else {"(": 1, ")": -1}.get(char, 0)
        if depth < 0:
            raise Unsupported("the expression '{}' is of a form the rehearsal does not evaluate".format(source))
        if char == "," and not quoted and depth == 0:
            parts, start = parts + [inside[start:at]], at + 1
    return parts + [inside[start:]] if inside.strip() else []


def truth(value):
    return value not in (None, False, 0, "")


def text(value):
    if isinstance(value, (dict, list)):
        raise Unsupported("an array or object where the workflow wants text: {!r}".format(value))
    return {True: "true", False: "false", None: ""}[value] if isinstance(value, bool) or value is None else str(value)


def value_of(value, contexts):
    """A value of the workflow with its expressions evaluated: a string that
    is one expression is its value, of whatever type; others are text."""
    if isinstance(value, dict):
        return {k: value_of(v, contexts) for k, v in value.items()}
    if isinstance(value, list):
        return [value_of(v, contexts) for v in value]
    if not isinstance(value, str):
        return value
    whole = re.fullmatch(r"\s*\$\{\{((?:(?!\}\}).)*)\}\}\s*", value, re.S)
    if whole:
        return evaluate(whole[1], contexts)
    return re.sub(r"\$\{\{(.*?)\}\}", lambda m: text(evaluate(m[1], contexts)), value, flags=re.S)


def condition(source, contexts):
    """An if: as the runner takes it: success() && it, unless it calls a
    status function itself."""
    if source is None:
        return not contexts["failed"]
    whole = re.fullmatch(r"\s*\$\{\{(.*)\}\}\s*", str(source), re.S)
    source = whole[1] if whole else str(source)
    return truth(evaluate(source, contexts)) and bool(STATUS.search(source) or not contexts["failed"])


def outputs_of(path):
    """The NAME=value lines a step wrote to GITHUB_OUTPUT, the one form the
    workflow's scripts write."""
    pairs = {}
    for line in open(path, encoding="utf-8").read().splitlines():
        if "=" not in line:
            raise Unsupported("GITHUB_OUTPUT: a line the rehearsal does not read: " + line)
        pairs.update([line.split("=", 1)])
    return pairs


def place(folder, root=None, windows=False):
    """Where a leg runs, by the paths its steps see (work, temp, home): a
    folder here, or a container's paths in a bare root."""
    seen = CONTAINER if root else {f: os.path.join(folder, f) for f in ("work", "temp", "home")}
    where = dict(seen, root=root, windows=windows, logs=os.path.join(folder, "logs"), bin=os.path.join(folder, "bin"))
    if windows:  # the Windows runner's own profile, not a container's
        where["home"] = os.environ["HOME"]
    for made in (where["work"], where["temp"], where["home"]):
        os.makedirs(outside(where, made), exist_ok=True)
    os.makedirs(where["logs"])
    os.makedirs(where["bin"])
    if windows:  # python is the Windows image's; here this machine's python3
        os.symlink("/usr/bin/python3", os.path.join(where["bin"], "python"))
    return where


def outside(where, path):
    """A path a step sees, as this machine sees it."""
    return (where["root"] or "") + path


def environment(where, contexts, step_env, files, gh):
    """A step's whole environment: the runner's variables, the workflow's,
    job's and step's env:, and of this machine only what Wine needs for a
    Windows leg and how it reaches the registries."""
    github = contexts["github"]
    env = {"HOME": where["home"], "CI": "true", "GITHUB_ACTIONS": "true", "GITHUB_WORKSPACE": where["work"],
           "PATH": ":".join([where["bin"]] * where["windows"] + [gh] * bool(gh) + [PATH]),
           "RUNNER_TEMP": where["temp"], "RUNNER_OS": contexts["runner"]["os"]}
    env.update({"GITHUB_" + k.upper(): github[k] for k in ("ref", "ref_name", "sha", "event_name", "repository")})
    env.update({k: os.environ[k] for k in WINE if where["windows"] and k in os.environ})
    for name in (n for n in NETWORK if n in os.environ):
        env[name] = os.environ[name]
        if where["root"] and os.path.isfile(env[name]):  # a copy inside, which the root's packages leave alone
            env[name] = "/usr/local/share/rehearsal/" + name
            os.makedirs(where["root"] + os.path.dirname(env[name]), exist_ok=True)
            shutil.copy(os.environ[name], where["root"] + env[name])
    env.update({k: text(v) for k, v in dict(contexts["env"], **step_env, **files).items()})
    return env


def run_leg(title, job, contexts, store, where, gh=None):
    """One leg of a job as GitHub's runner runs it: each step with its if:,
    under its own limit and the job's. Returns the name of the step it first
    failed at, or None, and its outputs."""
    print("\n" + title, flush=True)
    contexts = dict(contexts, runner={"os": "Windows" if where["windows"] else "Linux", "temp": where["temp"]})
    deadline, steps, failed_at, groups = time.monotonic() + 60 * job.get("timeout-minutes", 360), {}, None, []
    for number, step in enumerate(job["steps"], 1):
        name = step.get("name") or "Run " + (step.get("uses") or step.get("run", "")).split("@")[0].splitlines()[0]
        here = dict(contexts, steps=steps, failed=failed_at is not None)
        if not condition(step.get("if"), here):
            print("  skipped   " + name, flush=True)
            continue
        print("  --- " + name, flush=True)
        started, log = time.monotonic(), os.path.join(where["logs"], "{:02d}.log".format(number))
        limit = max(1, min(60 * step.get("timeout-minutes", 360), deadline - started))
        try:
            error, steps[step.get("id", "")] = run_step(step, here, store, where, gh, limit, log, groups, number)
        except Unsupported as unsupported:
            error = "the rehearsal cannot run it: {}".format(unsupported)
        print("  {:9} {} ({:.0f} s){}".format("FAILED" if error else "ok", name, time.monotonic() - started,
                                             ": {}; its log: {}".format(error, log) if error else ""), flush=True)
        failed_at = failed_at or (name if error else None)
    for group in groups:
        with contextlib.suppress(ProcessLookupError):
            os.killpg(group, signal.SIGKILL)
    return failed_at, value_of(job.get("outputs", {}), dict(contexts, steps=steps, failed=failed_at is not None))


def run_step(step, contexts, store, where, gh, limit, log, groups, number):
    """Runs one step: what failed, or None, and what the steps context holds
    of it."""
    known("the step " + str(step.get("name")), step, "step")
    uses, given = step.get("uses", ""), value_of(step.get("with", {}), contexts)
    open(log, "w").close()
    if uses.startswith("actions/checkout@"):
        return checkout(contexts["github"], os.path.join(outside(where, where["work"]), given.get("path", "")), log), {}
    if uses.startswith("actions/upload-artifact@"):
        return upload(given, where, store, log), {}
    if uses.startswith("actions/download-artifact@"):
        return download(given, where, store), {}
    if uses:
        raise Unsupported("no action {} is known to it".format(uses))
    files = {f: os.path.join(where["temp"], "{}-{:02d}".format(f, number)) for f in ("GITHUB_OUTPUT",
                                                                                      "GITHUB_STEP_SUMMARY")}
    for path in files.values():
        open(outside(where, path), "w").close()
    env = environment(where, contexts, value_of(step.get("env", {}), contexts), files, gh)
    error = script(value_of(step["run"], contexts), env, where, limit, log, groups, number)
    summary = open(outside(where, files["GITHUB_STEP_SUMMARY"])).read()
    print(summary, end="", file=open(os.path.join(where["logs"], "summary.md"), "a"))
    return error, {"outputs": outputs_of(outside(where, files["GITHUB_OUTPUT"]))}


def script(source, env, where, limit, log, groups, number):
    """A run: step as the runner runs it, bash on the script in a file, in a
    process group of its own that its limit ends whole; its output shown as
    it comes."""
    path = os.path.join(where["temp"], "step-{:02d}.sh".format(number))
    print(source, file=open(outside(where, path), "w"))

    def enter():
        if where["root"]:
            os.chroot(where["root"])
        os.chdir(where["work"])

    # Into a file, not a pipe: under Wine a process that outlives its parent
    # would hold a pipe open.
    with open(log, "wb") as out, open(log, "rb") as shown:
        process = subprocess.Popen(["bash", "--noprofile", "--norc", "-eo", "pipefail", path], env=env,
                                   stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT, preexec_fn=enter,
                                   start_new_session=True)
        groups.append(process.pid)
        end = time.monotonic() + limit
        while process.poll() is None and time.monotonic() < end:
            show(shown)
            time.sleep(0.5)
        over = process.poll() is None
        if over:
            os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        show(shown)
    if over:
        return "over its limit of {:g} minutes: its processes were ended".format(limit / 60)
    return "exit code {}".format(process.returncode) if process.returncode else None


def show(log):
    sys.stdout.buffer.write(log.read())
    sys.stdout.flush()


def checkout(github, path, log):
    """The commit alone under its ref, as actions/checkout fetches it; no
    credentials are kept, as none are given."""
    ref = github["ref"] if github["ref"].startswith("refs/tags/") else "refs/remotes/origin/" + github["ref_name"]
    for words in (["init", "-q", path], ["-C", path, "fetch", "-q", "--no-tags", "--depth=1", "file://" + ROOT,
                                         "+{}:{}".format(github["sha"], ref)], ["-C", path, "checkout", "-q", ref]):
        if subprocess.run(["git"] + words, stdout=open(log, "a"), stderr=subprocess.STDOUT).returncode:
            return "git {} failed".format(words[2])


def upload(given, where, store, log):
    """The one file or folder that path names, kept as upload-artifact keeps
    it: a folder's files relative to it, its hidden ones left out."""
    path = str(given.get("path", ""))
    if "\n" in path.strip() or re.search(r"[*?[!]", path):
        raise Unsupported("an upload of several paths or a pattern: " + path)
    path = os.path.join(outside(where, where["work"]), path.replace("\\", "/") if where["windows"] else path)
    top = path if os.path.isdir(path) else os.path.dirname(path)
    files = [os.path.join(d, f) for d, _, fs in os.walk(path) for f in fs] or [path] * os.path.isfile(path)
    files = [os.path.relpath(f, top) for f in files if not re.search(r"(^|/)\.", os.path.relpath(f, top))]
    kept = os.path.join(store, given.get("name", "artifact"))
    if not files:
        print("::warning::no files were found with the provided path: " + given.get("path"), file=open(log, "a"))
        return "no files to keep" if given.get("if-no-files-found", "warn") == "error" else None
    if os.path.exists(kept) and not given.get("overwrite"):
        return "an artifact named {} exists already".format(os.path.basename(kept))
    shutil.rmtree(kept, ignore_errors=True)
    for found in files:
        os.makedirs(os.path.dirname(os.path.join(kept, found)), exist_ok=True)
        shutil.copy(os.path.join(top, found), os.path.join(kept, found))


def download(given, where, store):
    """The artifact named into path, or each whose name matches pattern into
    path/NAME, or all into path if merged."""
    path, name = os.path.join(outside(where, where["work"]), given.get("path", "")), given.get("name")
    if name and not os.path.isdir(os.path.join(store, name)):
        return "no artifact named " + name
    for found in [name] if name else sorted(fnmatch.filter(os.listdir(store), given.get("pattern", "*"))):
        merged = name or given.get("merge-multiple") in (True, "true")
        shutil.copytree(os.path.join(store, found), path if merged else os.path.join(path, found), dirs_exist_ok=True)


@contextlib.contextmanager
def bare_root(debian, folder):
    """A root of Debian DEBIAN's minbase, as bare as its image, unpacked from
    the cached tarball (made first if missing), with proc, sys, dev, dev/pts
    and a tmpfs /tmp mounted; after the job every process inside is ended,
    everything unmounted and the root removed."""
    if debian not in SUITES:
        raise Unsupported("no Debian release is known to it as Debian {}".format(debian))
    suite, root, log = SUITES[debian], os.path.join(folder, "root"), open(os.path.join(folder, "root.log"), "w")
    tarball, mounted = os.path.join(CACHE, suite + "-minbase.tgz"), []
    os.makedirs(root)
    try:
        if not os.path.isfile(tarball):
            os.makedirs(CACHE, exist_ok=True)
            subprocess.run(["debootstrap", "--variant=minbase", "--make-tarball=" + tarball + ".part", suite,
                            os.path.join(folder, "tarball"), MIRROR], stdout=log, stderr=log, check=True)
            os.rename(tarball + ".part", tarball)
        subprocess.run(["debootstrap", "--variant=minbase", "--unpack-tarball=" + tarball, suite, root, MIRROR],
                       stdout=log, stderr=log, check=True)
        shutil.copy("/etc/resolv.conf", os.path.join(root, "etc/resolv.conf"))
        for fs in ("proc", "sys", "dev", "dev/pts", "tmp"):
            source = ["-t", "tmpfs", "tmpfs"] if fs == "tmp" else ["--bind", "/" + fs]
            subprocess.run(["mount"] + source + [os.path.join(root, fs)], stdout=log, stderr=log, check=True)
            mounted.append(os.path.join(root, fs))
        yield root
    finally:
        for pid in (p for p in os.listdir("/proc") if p.isdigit()):
            with contextlib.suppress(OSError):
                if os.readlink("/proc/{}/root".format(pid)) == os.path.realpath(root):
                    os.kill(int(pid), signal.SIGKILL)
        for path in reversed(mounted):
            subprocess.run(["umount", "-l", path], stdout=log, stderr=log)
        subprocess.run(["rm", "-rf", "--one-file-system", root])


def released(gh, before, expected, sha):
    """What the release did wrong, by what gh was asked to do and the
    BUILDINFO.txt published; None when nothing."""
    asked = open(os.path.join(gh, "asked")).read().splitlines()[before:]
    done = [" ".join(line.split()[:2]) for line in asked if re.match(r"release (create|delete) ", line)]
    if done != expected:
        return "Publish (gh was asked to {}, not to {})".format(", ".join(done) or "do nothing",
                                                                 ", ".join(expected) or "do nothing")
    info = os.path.join(gh, "published", "BUILDINFO.txt")
    sources = [line for line in open(info).read().splitlines() if line.startswith("Source:")] if os.path.exists(
        info) else ["none"]
    return None if sources == ["Source: " + sha] else "Publish (the BUILDINFO.txt published says {})".format(sources)


def fault_leg(job, first, what, step, make, store, linux):
    """The Windows job on its first image, on a kit with one fault: it must
    fail at the step that exists for that fault."""
    contexts, name, failed_at = first
    name = "{}, a kit with {}".format(name, what)
    if failed_at:
        return name + ": failed: not tried, as the real kit failed there too"
    faulty = os.path.join(OUT, slug(name), "artifacts")
    shutil.copytree(store, faulty)
    for path in glob.glob(os.path.join(faulty, "*", "lpg-density-selftest.zip")):
        with zipfile.ZipFile(path) as kit:
            members = {info.filename: kit.read(info) for info in kit.infolist()}
            members.update({KIT + member: data for member, data in make(kit, linux).items()})
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as kit:
            for member, data in members.items():
                kit.writestr(member, data)
    failed_at = run_leg(name, job, contexts, faulty, place(os.path.join(OUT, slug(name)), windows=True))[0]
    if failed_at == step:
        return "{}: passed: refused, as it must be, at step {}".format(name, step)
    return "{}: failed: {}, where step {} must refuse it".format(name, "refused at step " + failed_at
                                                                    if failed_at else "it passed", step)


def legs(job, contexts):
    """The legs of a job's matrix: each combination of its lists (the
    workflow has no include or exclude, which the rehearsal refuses)."""
    known("the strategy", job.get("strategy", {}), "strategy")
    matrix, combinations = value_of(job.get("strategy", {}).get("matrix", {}), contexts), [{}]
    if not isinstance(matrix, dict) or {"include", "exclude"} & set(matrix):
        raise Unsupported("a matrix the rehearsal does not expand: {!r}".format(matrix))
    for key, values in matrix.items():
        combinations = [dict(c, **{key: value}) for c in combinations for value in as_list(values)]
    return combinations


def container_debian(container):
    found = re.fullmatch(r"debian:(\d+)@sha256:[0-9a-f]{64}", container)
    if not found:
        raise Unsupported("a container that is not debian:N pinned by its digest: " + container)
    return found[1]


def run_job(job_id, job, contexts, store, gh, debian):
    """Each leg of a job, each publishing one once for each state of the
    release; a line for each, the job's result and outputs, and where the
    Windows job's first leg and the Debian job's clone were."""
    lines, results, outputs, first, linux = [], [], {}, None, None
    for matrix in legs(job, contexts):
        leg = dict(contexts, matrix=matrix)
        leg["env"] = dict(contexts["env"], **value_of(job.get("env", {}), leg))
        name, container = value_of(job.get("name", job_id), leg), value_of(job.get("container", ""), leg)
        windows = str(value_of(job["runs-on"], leg)).startswith("windows")
        inside = container and container_debian(container) != debian and container_debian(container)
        for title, state, expected in RELEASES if "GH_TOKEN" in str(job["steps"]) else [("", None, None)]:
            title = "{} ({})".format(name, title) if title else name
            if state:
                print(state, end="", file=open(os.path.join(gh, "release"), "w"))
                before = len(open(os.path.join(gh, "asked")).readlines())
            failed_at, made, work = run_in_place(title, job, leg, store, inside, windows,
                                                 state and os.path.join(gh, "bin"))
            if state and not failed_at:
                failed_at = released(gh, before, expected, contexts["github"]["sha"])
            how = " in a bare Debian {} root".format(inside) if inside else ""
            lines.append("{}: {}{}".format(title, "failed at step " + failed_at if failed_at else "passed", how))
            results.append(not failed_at)
            outputs.update(made)
            first = first or (windows and (leg, name, failed_at))
            linux = linux or (container and not inside and work)
    return lines, all(results), outputs, first, linux


def run_in_place(title, job, leg, store, debian, windows, gh):
    """A leg in a folder of its own here, or in a bare root of DEBIAN: the
    step it failed at, its outputs, and its clone as this machine sees it."""
    folder = os.path.join(OUT, slug(title))
    os.makedirs(folder)
    try:
        with bare_root(debian, folder) if debian else contextlib.nullcontext() as root:
            where = place(folder, root, windows)
            return run_leg(title, job, leg, store, where, gh) + (outside(where, where["work"]),)
    except subprocess.CalledProcessError as error:
        return "its bare root, as {} failed (its log: {}/root.log)".format(error.cmd[0], folder), {}, None


def main():
    workflow = yaml.safe_load(open(os.path.join(ROOT, ".github/workflows/ci.yml"), encoding="utf-8"))
    known("the workflow", workflow, "workflow")
    if workflow.get("defaults") != {"run": {"shell": "bash"}}:
        raise Unsupported("defaults other than bash for every run: step: {!r}".format(workflow.get("defaults")))
    shutil.rmtree(OUT, ignore_errors=True)
    store, gh = os.path.join(OUT, "artifacts"), os.path.join(OUT, "gh")
    os.makedirs(store)
    version = re.search(r"project\(lpg-density VERSION (\S+)", open(os.path.join(ROOT, "CMakeLists.txt")).read())[1]
    sha = subprocess.run(["git", "-C", ROOT, "rev-parse", "HEAD"], capture_output=True, text=True, check=True).stdout
    github = {"ref": "refs/tags/v" + version, "ref_name": "v" + version, "sha": sha.strip(), "event_name": "push",
              "repository": "rehearsal/lpg-density", "token": "rehearsal-token",
              "event": {"repository": {"private": False}}}
    stand_in_gh(gh, github["ref_name"])
    debian = re.search(r'^VERSION_ID="?(\d+)', open("/etc/os-release").read(), re.M)[1]
    print("{} at {}, as on a push of its tag v{}, on Debian {}".format(workflow["name"], sha[:12], version, debian))
    jobs, needs, lines, linux = workflow["jobs"], {}, [], None
    while len(needs) < len(jobs):
        job_id = next((j for j in jobs if j not in needs and set(as_list(jobs[j].get("needs", []))) <= set(needs)),
                      None)
        if job_id is None:
            raise Unsupported("the jobs' needs make a cycle")
        job, ids = jobs[job_id], as_list(jobs[job_id].get("needs", []))
        known("the job " + job_id, job, "job")
        contexts = {"github": github, "needs": {i: needs[i] for i in ids}, "matrix": {}, "env": {},
                    "failed": any(needs[i]["result"] != "success" for i in ids)}
        contexts["env"] = value_of(workflow.get("env", {}), contexts)
        needs[job_id] = {"outputs": {}, "result": "skipped"}
        if not condition(job.get("if"), contexts):
            lines.append("{}: skipped, as {}".format(job_id, "a job it needs did not pass" if contexts["failed"]
                                                   else "its if: says"))
            continue
        try:
            more, passed, outputs, first, clone = run_job(job_id, job, contexts, store, gh, debian)
        except Unsupported as error:
            lines.append("{}: failed, as the rehearsal cannot run it: {}".format(job_id, error))
            needs[job_id]["result"] = "failure"
            continue
        linux = linux or clone
        needs[job_id] = {"outputs": outputs, "result": "success" if passed else "failure"}
        lines += more + [fault_leg(job, first, what, step, make, store, linux) for what, step, make in FAULTS if first]
    print("\n" + "\n".join(lines))
    failed = [line for line in lines if ": passed" not in line]
    print("the rehearsal FAILED" if failed else "the rehearsal passed")
    return 1 if failed else 0


def stand_in_gh(gh, tag):
    """One GitHub for every run of the release: what one run publishes, the
    next finds."""
    for made in (os.path.join(gh, "bin"), os.path.join(gh, "published")):
        os.makedirs(made)
    open(os.path.join(gh, "asked"), "w").close()
    script = os.path.join(gh, "bin/gh")
    print('#!/bin/sh\nexec python3 "{}" "{}" "{}" "$@"'.format(os.path.join(ROOT, "tools/rehearse_gh.py"), gh, tag),
          file=open(script, "w"))
    os.chmod(script, 0o755)


def as_list(value):
    return [value] if isinstance(value, str) else list(value)


def slug(name):
    return re.sub(r"[^A-Za-z0-9.]+", "-", name).strip("-.").lower()


if __name__ == "__main__":
    # Ended from outside, it still ends the bare root's processes and mounts.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit("the rehearsal FAILED: it was ended"))
    try:
        sys.exit(main())
    except Unsupported as error:
        sys.exit("the rehearsal FAILED: {}".format(error))
