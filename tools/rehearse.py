"""./lpg rehearse: the workflow run on this machine from its own file, as on a
push of the version tag, each leg of each job in a fresh clone of HEAD, its
files in build/rehearsal. The Linux job runs the leg of this machine's
Debian; the Windows job every leg under Wine (./lpg gives the prefix and the
X server), then on kits it must refuse; the release once for each state a
release may be in, against a stand-in gh. Ends with one line for each job and
leg, and exit status 1 when any failed.
"""

import fnmatch
import glob
import json
import math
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
PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
# What Wine needs of this machine, where Windows would be.
WINE = ("DISPLAY", "WINEPREFIX", "WINEARCH", "WINEDEBUG", "WINEDLLOVERRIDES")
# How this machine reaches the package registries, which a runner reaches
# without: a site's own certificate authority and proxy.
NETWORK = ("NODE_EXTRA_CA_CERTS", "SSL_CERT_FILE", "SSL_CERT_DIR", "http_proxy", "https_proxy", "no_proxy",
           "HTTP_PROXY", "HTTPS_PROXY", "NO_PROXY")
# What stands under Wine for a pwsh step, which only Windows runs. Wine takes
# the formats and the UI language both from the locale's LC_MESSAGES, so
# nothing sets the formats apart: Set-Culture is skipped.
PWSH = {r"\bSet-Culture\b": "skipped, as Wine's formats are its UI language's"}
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


def respelt(kit, text, instead):
    """The kit's runner with its one wide text TEXT spelt INSTEAD."""
    runner, old, new = kit.read(KIT + "kit_runner.exe"), text.encode("utf-16-le"), instead.encode("utf-16-le")
    if runner.count(old) != 1:
        raise Unsupported("kit_runner.exe holds {} texts '{}'".format(runner.count(old), text))
    return runner.replace(old, new)
# The release as gh finds it, and what publishing must ask gh to do.
RELEASES = [("no release yet", "none", ["release create"]),
            ("a draft", "draft", ["release delete", "release create"]),
            ("published with the same files", "published", [])]


STEP_KEYS = {"name", "id", "if", "uses", "with", "run", "shell", "env", "timeout-minutes"}


class Unsupported(Exception):
    """What the rehearsal cannot do as GitHub would: it fails, rather than
    take it for empty."""


# The workflow's ${{ }} expressions, translated to Python over V, which gives
# GitHub's meanings: the truth of a value, loose comparison (strings in any
# case, else as numbers), case-insensitive members that are null if missing.
TOKEN = re.compile(r"\s*(?:(?P<number>\d+(?:\.\d+)?)|'(?P<string>(?:[^']|'')*)'|(?P<op>==|!=|&&|\|\||[!()\[\],])|"
                   r"\.(?P<member>[A-Za-z_][\w-]*)|(?P<name>[A-Za-z_][\w-]*))")
WORDS = {"&&": " and ", "||": " or ", "!": "~", "true": "V(True)", "false": "V(False)", "null": "V(None)"}
WHOLE, PART = re.compile(r"^\s*\$\{\{((?:(?!\}\}).)*)\}\}\s*$", re.S), re.compile(r"\$\{\{(.*?)\}\}", re.S)


def text(raw):
    if isinstance(raw, (dict, list)):
        return json.dumps(raw, indent=2)
    if isinstance(raw, bool) or raw is None:
        return {True: "true", False: "false", None: ""}[raw]
    return str(int(raw)) if isinstance(raw, float) and raw.is_integer() else str(raw)


def number(raw):
    try:
        return math.nan if isinstance(raw, (dict, list)) else float(raw or 0)
    except ValueError:
        return math.nan if raw.strip() else 0.0


class V:
    def __init__(self, raw):
        self.raw = raw.raw if isinstance(raw, V) else raw

    def __bool__(self):
        return self.raw not in (None, False, 0, "") and self.raw == self.raw

    def __eq__(self, other):
        a, b = self.raw, V(other).raw
        if isinstance(a, str) and isinstance(b, str):
            return V(a.lower() == b.lower())
        return V(a == b if type(a) is type(b) or isinstance(a, (dict, list)) else number(a) == number(b))

    def __ne__(self, other):
        return ~(self == other)

    def __invert__(self):
        return V(not self)

    def __getitem__(self, key):
        raw, key = self.raw, V(key).raw
        if isinstance(raw, dict):
            return V(next((v for k, v in raw.items() if k.lower() == str(key).lower()), None))
        return V(raw[int(key)] if isinstance(raw, list) and isinstance(key, float) and 0 <= key < len(raw) else None)


FUNCTIONS = {
    "fromjson": lambda s: json.loads(text(s)), "tojson": lambda v: json.dumps(v, indent=2),
    "startswith": lambda a, b: text(a).lower().startswith(text(b).lower()),
    "contains": lambda a, b: any(V(x) == b for x in a) if isinstance(a, list) else text(b).lower() in text(a).lower(),
    "join": lambda a, separator=",": separator.join(map(text, a)) if isinstance(a, list) else text(a),
    "format": lambda f, *args: re.sub(r"\{\{|\}\}|\{(\d+)\}", lambda m: text(args[int(m[1])]) if m[1] else m[0][0], f),
}


def evaluate(source, contexts):
    code, at = [], 0
    while source[at:].strip():
        token = TOKEN.match(source, at)
        if not token:
            raise Unsupported("the expression '{}' cannot be read at '{}'".format(source, source[at:]))
        at, kind, word = token.end(), token.lastgroup, token[token.lastgroup]
        if kind in ("number", "string"):
            code.append("V({!r})".format(float(word) if kind == "number" else word.replace("''", "'")))
        elif kind == "member":
            code.append("[{!r}]".format(word))
        else:
            code.append(WORDS.get(word.lower(), "_" + word.lower().replace("-", "_") if kind == "name" else word))
    failed = contexts["status"]["failed"]
    names = {"_" + k: V(v) for k, v in contexts.items()}
    names.update({"_" + k: (lambda f: lambda *a: V(f(*[V(x).raw for x in a])))(f) for k, f in FUNCTIONS.items()})
    names.update(_success=lambda: V(not failed), _failure=lambda: V(failed), _cancelled=lambda: V(False),
                 _always=lambda: V(True), V=V)
    try:
        return V(eval("".join(code), {"__builtins__": {}}, names)).raw
    except (NameError, SyntaxError, TypeError, ValueError, IndexError) as error:
        raise Unsupported("the expression '{}' is not one the rehearsal evaluates: {}".format(source, error))


def value_of(value, contexts):
    """A value of the workflow with its expressions evaluated: a string that
    is one expression is its value, of whatever type; others are text."""
    if isinstance(value, (dict, list)):
        return {k: value_of(v, contexts) for k, v in value.items()} if isinstance(value, dict) else [
            value_of(v, contexts) for v in value]
    if isinstance(value, str) and WHOLE.match(value):
        return evaluate(WHOLE.match(value)[1], contexts)
    return PART.sub(lambda m: text(evaluate(m[1], contexts)), value) if isinstance(value, str) else value


def condition(source, contexts):
    """An if: as the runner takes it: success() && it, unless it calls a
    status function itself."""
    source = str(source if source is not None else "success()")
    source = WHOLE.match(source)[1] if WHOLE.match(source) else source
    if not re.search(r"\b(success|failure|cancelled|always)\s*\(", source, re.I):
        source = "success() && ({})".format(source)
    return bool(V(evaluate(source, contexts)))


def read_pairs(path):
    """NAME=value and NAME<<DELIMITER lines, as the runner reads GITHUB_ENV
    and GITHUB_OUTPUT."""
    lines, pairs = open(path, encoding="utf-8-sig").read().splitlines(), {}
    while lines:
        line = lines.pop(0)
        name, heredoc, end = line.partition("<<")
        if "=" in name:
            pairs.update([line.split("=", 1)])
        elif heredoc and end in lines:
            pairs[name], lines = "\n".join(lines[:lines.index(end)]), lines[lines.index(end) + 1:]
        elif line.strip():
            raise Unsupported("{}: a line the runner refuses: {}".format(os.path.basename(path), line))
    return pairs


class Leg:
    """One leg of a job as GitHub's runner runs it: each step with its if:,
    the runner's variables and files, bash as the runner starts it, the
    step's and the job's limits over its whole group of processes, the three
    actions as they do their work, each artifact a folder of the store."""

    def __init__(self, name, folder, job, contexts, store, windows, gh=None):
        self.name, self.job, self.store, self.windows, self.groups = name, job, store, windows, []
        self.work, self.temp, self.logs, self.bin = (os.path.join(folder, f) for f in ("work", "temp", "logs", "bin"))
        for made in (self.work, self.temp, self.logs, self.bin):
            os.makedirs(made)
        if windows:  # python is the Windows image's; here this machine's python3
            os.symlink("/usr/bin/python3", os.path.join(self.bin, "python"))
        self.contexts = dict(contexts, runner={"os": "Windows" if windows else "Linux", "temp": self.temp})
        self.contexts["env"] = dict(contexts["env"], **value_of(job.get("env", {}), self.contexts))
        self.paths, self.failed_at, self.replaced, self.outputs = [self.bin] + [gh] * bool(gh), None, [], {}
        print("\n" + name, flush=True)
        deadline, steps, github = time.monotonic() + 60 * job.get("timeout-minutes", 360), {}, contexts["github"]
        for number, step in enumerate(job["steps"], 1):
            name = step.get("name") or "Run " + (step.get("uses") or step["run"]).split("@")[0].splitlines()[0]
            contexts = dict(self.contexts, steps=steps, status={"failed": self.failed_at is not None})
            if not condition(step.get("if"), contexts):
                print("  skipped   " + name, flush=True)
                continue
            started, log, replaced = time.monotonic(), os.path.join(self.logs, "{:02d}.log".format(number)), self.replaced[:]
            files = {f: os.path.join(self.temp, "_runner_file_commands", f) for f in
                     ("GITHUB_ENV", "GITHUB_OUTPUT", "GITHUB_PATH", "GITHUB_STEP_SUMMARY")}
            os.makedirs(os.path.dirname(files["GITHUB_ENV"]), exist_ok=True)
            for path in list(files.values()) + [log]:
                open(path, "w").close()
            env = {"HOME": os.environ["HOME"], "LANG": "C.UTF-8", "CI": "true", "GITHUB_ACTIONS": "true",
                   "PATH": ":".join(self.paths[::-1] + [PATH]), "GITHUB_WORKSPACE": self.work, "RUNNER_TEMP": self.temp,
                   "RUNNER_OS": self.contexts["runner"]["os"]}
            env.update({"GITHUB_" + k.upper(): github[k] for k in ("ref", "ref_name", "sha", "event_name", "repository")})
            env.update({k: os.environ[k] for k in WINE if windows and k in os.environ})
            env.update({k: os.environ[k] for k in NETWORK if k in os.environ})
            env.update({k: text(v) for k, v in dict(self.contexts["env"], **value_of(step.get("env", {}), contexts),
                                                   **files).items()})
            limit = max(1, min(60 * step.get("timeout-minutes", 360), deadline - started))
            try:
                error = self.step(step, name, value_of(step.get("with", {}), contexts), contexts, env, limit, log)
            except Unsupported as unsupported:
                error = "the rehearsal cannot run it: {}".format(unsupported)
            self.contexts["env"].update(read_pairs(files["GITHUB_ENV"]))
            self.paths += open(files["GITHUB_PATH"]).read().split()
            print(open(files["GITHUB_STEP_SUMMARY"]).read(), end="", file=open(os.path.join(self.logs, "summary.md"), "a"))
            outcome = "failure" if error else "success"
            steps[step.get("id", "")] = {"outputs": read_pairs(files["GITHUB_OUTPUT"]), "outcome": outcome,
                                         "conclusion": outcome}
            shown = open(log, errors="replace").read().splitlines()
            for line in shown[-40:] if error else [line for line in shown if line.startswith("::")]:
                print("            | " + line)
            print("  {:9} {} ({:.0f} s){}".format("FAILED" if error else "replaced" if replaced != self.replaced else
                                                 "ok", name, time.monotonic() - started,
                                                 ": {}; its log: {}".format(error, log) if error else ""), flush=True)
            if error and self.failed_at is None:
                self.failed_at = name
        for group in self.groups:
            try:
                os.killpg(group, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.outputs = value_of(job.get("outputs", {}), dict(self.contexts, steps=steps))

    def step(self, step, name, given, contexts, env, limit, log):
        """Runs one step: None when it passed, else what failed."""
        uses, github = step.get("uses", ""), contexts["github"]
        if set(step) - STEP_KEYS:
            raise Unsupported("a step with {}, which the rehearsal does not run".format(", ".join(set(step) - STEP_KEYS)))
        if uses.startswith("actions/checkout@"):
            # The commit alone under its ref, as actions/checkout fetches it;
            # no credentials are kept, as none are given.
            path = os.path.join(self.work, given.get("path", ""))
            ref = github["ref"] if github["ref"].startswith("refs/tags/") else "refs/remotes/origin/" + github["ref_name"]
            for words in (["init", "-q", path], ["-C", path, "fetch", "-q", "--no-tags", "--depth=1", "file://" + ROOT,
                                                   "+{}:{}".format(github["sha"], ref)], ["-C", path, "checkout", "-q", ref]):
                if subprocess.run(["git"] + words, stdout=open(log, "a"), stderr=subprocess.STDOUT).returncode:
                    return "git {} failed".format(words[2])
        elif uses.startswith("actions/upload-artifact@"):
            return self.upload(given, log)
        elif uses.startswith("actions/download-artifact@"):
            # The artifact named into path, or each whose name matches
            # pattern into path/NAME, or all into path if merged.
            path, name = os.path.join(self.work, given.get("path", "")), given.get("name")
            if name and not os.path.isdir(os.path.join(self.store, name)):
                return "no artifact named " + name
            for found in [name] if name else sorted(fnmatch.filter(os.listdir(self.store), given.get("pattern", "*"))):
                merged = name or given.get("merge-multiple") in (True, "true")
                shutil.copytree(os.path.join(self.store, found), path if merged else os.path.join(path, found),
                                dirs_exist_ok=True)
        elif uses:
            raise Unsupported("no action {} is known to it".format(uses))
        else:
            return self.script(step, name, contexts, env, limit, log)

    def script(self, step, name, contexts, env, limit, log):
        shell = step.get("shell", self.job.get("defaults", {}).get("run", {}).get("shell", "bash"))
        script = value_of(step["run"], contexts)
        stand_in = [what for pattern, what in PWSH.items() if re.search(pattern, script)]
        if shell == "pwsh" and self.windows and stand_in:
            return self.replaced.append("{} ({})".format(name, stand_in[0]))
        if shell != "bash":
            raise Unsupported("nothing stands for this {} step: {}".format(shell, script))
        print(script, file=open(os.path.join(self.temp, "step.sh"), "w"))
        # Into a file, not a pipe: under Wine a process that outlives its
        # parent would hold a pipe open.
        with open(log, "w") as out:
            process = subprocess.Popen(["bash", "--noprofile", "--norc", "-eo", "pipefail", os.path.join(
                self.temp, "step.sh")], env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                cwd=self.work, start_new_session=True)
            self.groups.append(process.pid)
            try:
                code = process.wait(timeout=limit)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
                return "over its limit of {:g} minutes: its processes were ended".format(limit / 60)
        return "exit code {}".format(code) if code else None

    def upload(self, given, log):
        """The files that path's lines name (files, folders, globs) kept as
        upload-artifact keeps them: relative to the lines' common folder,
        hidden ones left out."""
        files, roots = [], []
        for line in filter(str.strip, str(given.get("path", "")).splitlines()):
            pattern = os.path.join(self.work, line.strip().replace("\\", "/") if self.windows else line.strip())
            wild = re.search(r"[*?[]", pattern)
            roots.append(os.path.dirname(pattern[:wild.start()]) if wild else pattern.rstrip("/")
                         if os.path.isdir(pattern) else os.path.dirname(pattern))
            for found in glob.glob(pattern, recursive=True) if wild else [pattern] * os.path.exists(pattern):
                files += [os.path.join(d, f) for d, _, fs in os.walk(found) for f in fs] or [found] * os.path.isfile(found)
        root = os.path.commonpath(roots or [self.work])
        files = [os.path.relpath(f, root) for f in files if not re.search(r"(^|/)\.", os.path.relpath(f, root))]
        kept = os.path.join(self.store, given.get("name", "artifact"))
        if not files:
            print("::warning::no files were found with the provided path: " + given.get("path"), file=open(log, "a"))
            return "no files to keep" if given.get("if-no-files-found", "warn") == "error" else None
        if os.path.exists(kept) and not given.get("overwrite"):
            return "an artifact named {} exists already".format(os.path.basename(kept))
        shutil.rmtree(kept, ignore_errors=True)
        for found in files:
            os.makedirs(os.path.dirname(os.path.join(kept, found)), exist_ok=True)
            shutil.copy(os.path.join(root, found), os.path.join(kept, found))


def main():
    workflow = yaml.safe_load(open(os.path.join(ROOT, ".github/workflows/ci.yml"), encoding="utf-8"))
    shutil.rmtree(OUT, ignore_errors=True)
    store, gh = os.path.join(OUT, "artifacts"), os.path.join(OUT, "gh")
    for made in (store, os.path.join(gh, "bin"), os.path.join(gh, "published")):
        os.makedirs(made)
    version = re.search(r"project\(lpg-density VERSION (\S+)", open(os.path.join(ROOT, "CMakeLists.txt")).read())[1]
    sha = subprocess.run(["git", "-C", ROOT, "rev-parse", "HEAD"], capture_output=True, text=True, check=True).stdout
    github = {"ref": "refs/tags/v" + version, "ref_name": "v" + version, "sha": sha.strip(), "event_name": "push",
              "repository": "rehearsal/lpg-density", "token": "rehearsal-token", "workflow": workflow["name"],
              "event": {"repository": {"private": False}}}
    # One GitHub for every run of the release: what one run publishes, the
    # next finds.
    print('#!/bin/sh\nexec python3 "{}" "{}" "{}" "$@"'.format(os.path.join(ROOT, "tools/rehearse_gh.py"), gh,
                                                             github["ref_name"]), file=open(os.path.join(gh, "bin/gh"), "w"))
    os.chmod(os.path.join(gh, "bin/gh"), 0o755)
    debian = re.search(r'^VERSION_ID="?(\d+)', open("/etc/os-release").read(), re.M)[1]
    print("{} at {}, as on a push of its tag v{}, on Debian {}".format(workflow["name"], sha[:12], version, debian))
    jobs, needs, lines, linux = workflow["jobs"], {}, [], ""
    while len(needs) < len(jobs):
        job_id = next((j for j in jobs if j not in needs and set(as_list(jobs[j].get("needs", []))) <= set(needs)), None)
        if job_id is None:
            raise Unsupported("the jobs' needs make a cycle")
        job, ids = jobs[job_id], as_list(jobs[job_id].get("needs", []))
        contexts = {"github": github, "needs": {i: needs[i] for i in ids}, "matrix": {}, "env": {},
                    "status": {"failed": any(needs[i]["result"] != "success" for i in ids)}}
        contexts["env"] = value_of(workflow.get("env", {}), contexts)
        needs[job_id], results, first = {"outputs": {}, "result": "skipped"}, [], None
        if not condition(job.get("if"), contexts):
            lines.append("{}: skipped, as {}".format(job_id, "a job it needs did not pass" if contexts["status"]["failed"]
                                                   else "its if: says"))
            continue
        try:
            legs = expand(job.get("strategy", {}).get("matrix"), contexts)
        except Unsupported as error:
            lines.append("{}: failed, as its matrix could not be made: {}".format(job_id, error))
            needs[job_id]["result"] = "failure"
            continue
        for matrix in legs:
            leg = dict(contexts, matrix=matrix)
            name, container = value_of(job.get("name", job_id), leg), value_of(job.get("container", ""), leg)
            windows = str(value_of(job["runs-on"], leg)).startswith("windows")
            if container and "debian:" + debian not in container and debian not in map(str, matrix.values()):
                # Nothing here says it failed: the jobs that need it run.
                lines.append("{}: not rehearsed on this machine, which is Debian {} ({})".format(name, debian, container))
                results.append("success")
                continue
            # A job that calls gh publishes: once for each state of the release.
            for title, state, expected in RELEASES if "GH_TOKEN" in str(job["steps"]) else [("", None, None)]:
                title, asked = "{} ({})".format(name, title) if title else name, os.path.join(gh, "asked")
                if state:
                    print(state, end="", file=open(os.path.join(gh, "release"), "w"))
                    before = len(open(asked).readlines()) if os.path.exists(asked) else 0
                run = Leg(title, os.path.join(OUT, slug(title)), job, leg, store, windows, state and os.path.join(gh, "bin"))
                if state and not run.failed_at:
                    run.failed_at = released(gh, before, expected, github["sha"])
                replaced = ", its steps replaced: " + "; ".join(run.replaced) if run.replaced else ""
                note = " (its container {} not run: this machine instead)".format(container) if container else ""
                lines.append("{}: {}{}".format(title, "failed at step " + run.failed_at if run.failed_at else
                                               "passed" + replaced, note))
                results.append("failure" if run.failed_at else "success")
                needs[job_id]["outputs"].update(run.outputs)
                linux, first = linux or (container and run.work), first or (windows and (leg, name, run.failed_at))
        needs[job_id]["result"] = "failure" if "failure" in results else "success" if results else "skipped"
        lines += [fault_leg(job, first, what, step, make, store, linux) for what, step, make in FAULTS if first]
    print("\n" + "\n".join(lines))
    failed = [line for line in lines if ": passed" not in line and ": not rehearsed" not in line]
    print("the rehearsal FAILED" if failed else "the rehearsal passed")
    return 1 if failed else 0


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
    run = Leg(name, os.path.join(OUT, slug(name)), job, contexts, faulty, True)
    if run.failed_at == step:
        return "{}: passed: refused, as it must be, at step {}".format(name, step)
    return "{}: failed: {}, where step {} must refuse it".format(name, "refused at step " + run.failed_at
                                                                    if run.failed_at else "it passed", step)


def expand(matrix, contexts):
    """The legs of a matrix: each combination of its lists (the workflow
    has no include or exclude, which the rehearsal refuses)."""
    matrix, legs = value_of(matrix or {}, contexts), [{}]
    if not isinstance(matrix, dict) or {"include", "exclude"} & set(matrix):
        raise Unsupported("a matrix the rehearsal does not expand: {!r}".format(matrix))
    for key, values in matrix.items():
        legs = [dict(leg, **{key: value}) for leg in legs for value in as_list(values)]
    return legs


def as_list(value):
    return [value] if isinstance(value, str) else list(value)


def slug(name):
    return re.sub(r"[^A-Za-z0-9.]+", "-", name).strip("-.").lower()


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Unsupported as error:
        sys.exit("the rehearsal FAILED: {}".format(error))
