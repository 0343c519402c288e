"""One leg of a job as GitHub's runner runs it: each step with its if:, the
runner's variables and files, bash as the runner starts it, the step's and
the job's limits over its whole group of processes, and the three actions
as they do their work, each artifact kept in a folder of the store."""

import fnmatch
import glob
import os
import re
import shutil
import signal
import subprocess
import time

from expressions import Unsupported, condition, interpolate, text, value_of

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
# What Wine needs of this machine, where Windows would be.
WINE = ("DISPLAY", "WINEPREFIX", "WINEARCH", "WINEDEBUG", "WINEDLLOVERRIDES")
# What stands under Wine for a pwsh step, which only Windows runs. Wine takes
# the formats and the UI language both from the locale's LC_MESSAGES, so
# nothing sets the formats apart: Set-Culture is skipped.
PWSH = {r"\bSet-Culture\b": "skipped, as Wine's formats are its UI language's"}
FILES = ("GITHUB_ENV", "GITHUB_OUTPUT", "GITHUB_PATH", "GITHUB_STEP_SUMMARY")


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
    def __init__(self, name, folder, job, contexts, store, windows, gh=None):
        self.name, self.job, self.store, self.windows, self.groups = name, job, store, windows, []
        self.work, self.temp, self.logs, self.bin = (os.path.join(folder, f) for f in ("work", "temp", "logs", "bin"))
        for made in (self.work, self.temp, self.logs, self.bin):
            os.makedirs(made)
        self.contexts = dict(contexts, runner={"os": "Windows" if windows else "Linux", "temp": self.temp})
        self.contexts["env"] = dict(contexts["env"], **value_of(job.get("env", {}), self.contexts))
        # On Windows python is the image's; here this machine's python3.
        if windows:
            os.symlink("/usr/bin/python3", os.path.join(self.bin, "python"))
        self.paths, self.failed_at, self.replaced, self.outputs = [self.bin] + [gh] * bool(gh), None, [], {}

    def run(self):
        print("\n" + self.name, flush=True)
        deadline, steps, github = time.monotonic() + 60 * self.job.get("timeout-minutes", 360), {}, self.contexts["github"]
        for number, step in enumerate(self.job["steps"], 1):
            name = step.get("name") or "Run " + (step.get("uses") or step["run"]).split("@")[0].splitlines()[0]
            contexts = dict(self.contexts, steps=steps, status={"failed": self.failed_at is not None})
            if not condition(step.get("if"), contexts):
                print("  skipped   " + name, flush=True)
                continue
            started, log, replaced = time.monotonic(), os.path.join(self.logs, "{:02d}.log".format(number)), self.replaced[:]
            files = {f: os.path.join(self.temp, "_runner_file_commands", f) for f in FILES}
            os.makedirs(os.path.dirname(files["GITHUB_ENV"]), exist_ok=True)
            for path in list(files.values()) + [log]:
                open(path, "w").close()
            env = {"HOME": os.environ["HOME"], "LANG": "C.UTF-8", "CI": "true", "GITHUB_ACTIONS": "true",
                   "PATH": ":".join(self.paths[::-1] + [PATH]), "GITHUB_WORKSPACE": self.work, "RUNNER_TEMP": self.temp,
                   "RUNNER_OS": self.contexts["runner"]["os"]}
            env.update({"GITHUB_" + k.upper(): github[k] for k in ("ref", "ref_name", "sha", "event_name", "repository")})
            env.update({k: os.environ[k] for k in WINE if self.windows and k in os.environ})
            env.update({k: text(v) for k, v in dict(self.contexts["env"], **value_of(step.get("env", {}), contexts),
                                                   **files).items()})
            limit = min(60 * step.get("timeout-minutes", 360), deadline - started)
            error = self.step(step, name, contexts, env, max(limit, 1), log)
            self.contexts["env"].update(read_pairs(files["GITHUB_ENV"]))
            self.paths += open(files["GITHUB_PATH"]).read().split()
            with open(os.path.join(self.logs, "summary.md"), "a") as summary:
                summary.write(open(files["GITHUB_STEP_SUMMARY"]).read())
            outcome = "failure" if error else "success"
            steps[step.get("id", "")] = {"outputs": read_pairs(files["GITHUB_OUTPUT"]), "outcome": outcome,
                                         "conclusion": "success" if step.get("continue-on-error") else outcome}
            shown = open(log, errors="replace").read().splitlines()
            for line in shown[-40:] if error else [line for line in shown if line.startswith("::")]:
                print("            | " + line)
            said = "FAILED" if error else "replaced" if replaced != self.replaced else "ok"
            print("  {:9} {} ({:.0f} s){}".format(said, name, time.monotonic() - started,
                                                 ": {}; its log: {}".format(error, log) if error else ""), flush=True)
            if error and not step.get("continue-on-error") and self.failed_at is None:
                self.failed_at = name
        for group in self.groups:
            try:
                os.killpg(group, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.outputs = value_of(self.job.get("outputs", {}), dict(self.contexts, steps=steps))

    def step(self, step, name, contexts, env, limit, log):
        """Runs one step: None when it passed, else what failed."""
        given, uses = value_of(step.get("with", {}), contexts), step.get("uses", "")
        for action in ("checkout", "upload-artifact", "download-artifact"):
            if uses.startswith("actions/{}@".format(action)):
                return getattr(self, action.split("-")[0])(given, log)
        if uses:
            raise Unsupported("{}: the rehearsal knows no action {}".format(name, uses))
        defaults = self.job.get("defaults", {}).get("run", {})
        shell, script = step.get("shell", defaults.get("shell", "bash")), interpolate(step["run"], contexts)
        stand_in = [what for pattern, what in PWSH.items() if re.search(pattern, script)]
        if shell == "pwsh" and self.windows and stand_in:
            return self.replaced.append("{} ({})".format(name, stand_in[0]))
        if shell != "bash":
            raise Unsupported("{}: the rehearsal has nothing for this {} step: {}".format(name, shell, script))
        print(script, file=open(os.path.join(self.temp, "step.sh"), "w"))
        # Into a file, not a pipe: under Wine a process that outlives its
        # parent would hold a pipe open.
        with open(log, "w") as out:
            process = subprocess.Popen(["bash", "--noprofile", "--norc", "-eo", "pipefail", os.path.join(self.temp, "step.sh")],
                env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                cwd=os.path.join(self.work, step.get("working-directory", "")), start_new_session=True)
            self.groups.append(process.pid)
            try:
                code = process.wait(timeout=limit)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
                return "over its limit of {:.0f} minutes: its processes were ended".format(limit / 60)
        return "exit code {}".format(code) if code else None

    def checkout(self, given, log):
        """A clone of the commit alone under its ref, as actions/checkout
        makes it; no credentials are kept, as none are given."""
        github, path = self.contexts["github"], os.path.join(self.work, given.get("path", ""))
        ref = github["ref"] if github["ref"].startswith("refs/tags/") else "refs/remotes/origin/" + github["ref_name"]
        for words in (["init", "-q", path], ["-C", path, "fetch", "-q", "--no-tags", "--depth=1", "file://" + ROOT,
                                               "+{}:{}".format(github["sha"], ref)],
                      ["-C", path, "checkout", "-q", "--force", ref]):
            if subprocess.run(["git"] + words, stdout=open(log, "a"), stderr=subprocess.STDOUT).returncode:
                return "git {} failed".format(words[2])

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

    def download(self, given, log):
        """As download-artifact: the artifact named into path, or each whose
        name matches pattern into path/NAME, or all into path if merged."""
        path, name = os.path.join(self.work, given.get("path", "")), given.get("name")
        if name and not os.path.isdir(os.path.join(self.store, name)):
            return "no artifact named " + name
        merged = name or given.get("merge-multiple") in (True, "true")
        for found in [name] if name else sorted(fnmatch.filter(os.listdir(self.store), given.get("pattern", "*"))):
            shutil.copytree(os.path.join(self.store, found), path if merged else os.path.join(path, found),
                            dirs_exist_ok=True)
