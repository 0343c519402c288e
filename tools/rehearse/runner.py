"""One leg of a job as GitHub's runner runs it: each step with its if:, the
runner's variables and files, bash as the runner starts it, the step's and
the job's time limits over the whole group of processes, and the three
actions as they do their work, the artifacts kept in a folder each."""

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
# What stands under Wine for each pwsh step, which only Windows runs. Wine
# takes the formats and the UI language both from the locale's LC_MESSAGES:
# nothing sets the formats apart, so Set-Culture is skipped.
PWSH = {r"\bSet-Culture\b": "skipped, as under Wine the formats are the UI language's"}


def read_pairs(path):
    """NAME=value and NAME<<DELIMITER lines, as the runner reads GITHUB_ENV
    and GITHUB_OUTPUT."""
    lines, pairs = open(path, encoding="utf-8-sig").read().splitlines(), {}
    while lines:
        line = lines.pop(0)
        if "=" in line.split("<<")[0]:
            pairs.update([line.split("=", 1)])
        elif "<<" in line and line.split("<<", 1)[1] in lines:
            name, end = line.split("<<", 1)
            pairs[name], lines = "\n".join(lines[:lines.index(end)]), lines[lines.index(end) + 1:]
        elif line.strip():
            raise Unsupported("{}: a line the runner refuses: {}".format(os.path.basename(path), line))
    return pairs


class Leg:
    def __init__(self, name, folder, job, contexts, store, windows, gh=None):
        self.name, self.job, self.store, self.windows, self.groups = name, job, store, windows, []
        self.work, self.temp, self.logs = (os.path.join(folder, f) for f in ("work", "temp", "logs"))
        for made in (self.work, self.temp, self.logs, os.path.join(folder, "bin")):
            os.makedirs(made)
        self.contexts = dict(contexts, runner={"os": "Windows" if windows else "Linux", "temp": self.temp})
        self.contexts["env"] = dict(contexts["env"], **value_of(job.get("env", {}), self.contexts))
        # On Windows python is the image's; here this machine's python3.
        self.paths = [gh] if gh else []
        if windows:
            os.symlink("/usr/bin/python3", os.path.join(folder, "bin", "python"))
            self.paths.append(os.path.join(folder, "bin"))
        self.failed_at, self.replaced, self.summary = None, [], os.path.join(folder, "summary.md")

    def run(self):
        print("\n" + self.name, flush=True)
        deadline, steps = time.monotonic() + 60 * float(self.job.get("timeout-minutes", 360)), {}
        for number, step in enumerate(self.job["steps"], 1):
            name = step.get("name") or "Run " + (step.get("uses") or step["run"]).split("@")[0].splitlines()[0]
            contexts = dict(self.contexts, steps=steps, status={"failed": self.failed_at is not None})
            if not condition(step.get("if"), contexts):
                print("  skipped   " + name, flush=True)
                continue
            started, log = time.monotonic(), os.path.join(self.logs, "{:02d}.log".format(number))
            files = {f: os.path.join(self.temp, "_runner_file_commands", f) for f in
                     ("GITHUB_ENV", "GITHUB_OUTPUT", "GITHUB_PATH", "GITHUB_STEP_SUMMARY")}
            os.makedirs(os.path.dirname(files["GITHUB_ENV"]), exist_ok=True)
            for path in list(files.values()) + [log]:
                open(path, "w").close()
            github = self.contexts["github"]
            env = {"HOME": os.environ["HOME"], "LANG": "C.UTF-8", "CI": "true", "GITHUB_ACTIONS": "true",
                   "PATH": ":".join(self.paths[::-1] + [PATH]), "GITHUB_WORKSPACE": self.work, "RUNNER_TEMP": self.temp,
                   "RUNNER_OS": self.contexts["runner"]["os"], **{"GITHUB_" + k.upper(): github[k] for k in (
                       "ref", "ref_name", "sha", "event_name", "repository", "workflow")}}
            env.update({k: os.environ[k] for k in WINE if self.windows and k in os.environ})
            env.update({k: text(v) for k, v in dict(self.contexts["env"], **value_of(step.get("env", {}), contexts),
                                                   **files).items()})
            limit = min(60 * float(step.get("timeout-minutes", 360)), deadline - started)
            error = self.step(step, name, contexts, env, max(limit, 1), log)
            self.contexts["env"].update(read_pairs(files["GITHUB_ENV"]))
            self.paths += open(files["GITHUB_PATH"]).read().split()
            with open(self.summary, "a") as summary:
                summary.write(open(files["GITHUB_STEP_SUMMARY"]).read())
            if "id" in step:
                outcome = "failure" if error else "success"
                steps[step["id"]] = {"outputs": read_pairs(files["GITHUB_OUTPUT"]), "outcome": outcome,
                                     "conclusion": "success" if step.get("continue-on-error") else outcome}
            shown = open(log, errors="replace").read().splitlines()
            for line in shown[-40:] if error else [line for line in shown if line.startswith("::")]:
                print("            | " + line)
            print("  {:9} {} ({:.0f} s){}".format("FAILED" if error else "ok", name, time.monotonic() - started,
                                                 ": {}; the log: {}".format(error, log) if error else ""), flush=True)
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
            self.replaced.append("{} ({})".format(name, stand_in[0]))
            return None
        if shell != "bash":
            raise Unsupported("{}: the rehearsal has nothing for this {} step: {}".format(name, shell, script))
        path = os.path.join(self.temp, "step.sh")
        with open(path, "w") as out:
            out.write(script)
        # Into a file, not a pipe: under Wine a process that outlives its
        # parent would hold a pipe open.
        with open(log, "w") as out:
            process = subprocess.Popen(["bash", "--noprofile", "--norc", "-eo", "pipefail", path], env=env,
                                       stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                       cwd=os.path.join(self.work, step.get("working-directory", "")),
                                       start_new_session=True)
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
        return None

    def upload(self, given, log):
        """The files of path's lines (files, folders, globs) kept as the
        artifact's, relative to the lines' common folder, hidden ones left
        out, as upload-artifact keeps them."""
        files, roots = [], []
        for line in str(given.get("path", "")).splitlines():
            line = line.replace("\\", "/") if self.windows else line
            if not line.strip():
                continue
            pattern = os.path.join(self.work, line.strip())
            wild = re.search(r"[*?[]", pattern)
            roots.append(os.path.dirname(pattern[:wild.start()]) if wild else pattern.rstrip("/")
                         if os.path.isdir(pattern) else os.path.dirname(pattern))
            for found in glob.glob(pattern, recursive=True) if wild else [pattern] * os.path.exists(pattern):
                files += [os.path.join(d, f) for d, _, fs in os.walk(found) for f in fs] or [found] * os.path.isfile(found)
        root = os.path.commonpath(roots)
        files = [f for f in files if not re.search(r"(^|/)\.", os.path.relpath(f, root))]
        if not files:
            if given.get("if-no-files-found", "warn") == "error":
                return "no files were found with the provided path: " + str(given.get("path"))
            print("::warning::no files were found with the provided path", file=open(log, "a"))
            return None
        kept = os.path.join(self.store, given.get("name", "artifact"))
        if os.path.exists(kept) and not given.get("overwrite"):
            return "an artifact named {} exists already".format(os.path.basename(kept))
        shutil.rmtree(kept, ignore_errors=True)
        for found in files:
            os.makedirs(os.path.dirname(os.path.join(kept, os.path.relpath(found, root))), exist_ok=True)
            shutil.copy(found, os.path.join(kept, os.path.relpath(found, root)))
        return None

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
        return None
