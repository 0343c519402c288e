#!/usr/bin/env python3
"""The shell of the workflows' run: steps, by shellcheck, each finding at its
line and column in the workflow.

usage: workflow_shell.py WORKFLOW...   (run from the project's root)

Each step that runs in bash or sh (see workflow.shell_of) is checked in its
dialect, with the .shellcheckrc nearest its workflow; a step whose shell
cannot be told is itself a finding, since a check that guessed would pass
PowerShell as bash or skip bash as PowerShell. An expression ${{ ... }}
becomes a plain word of its own length, so that columns stay true.

Prints one line per finding, "FILE:LINE:COLUMN: LEVEL: MESSAGE [SCnnnn]",
then a count, and exits 1 when there is any finding, 0 when there is none,
2 when shellcheck could not run.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

import yaml

from workflow import jobs, shell_of, steps
from yaml_nodes import get, line, load

EXPRESSION = re.compile(r"\$\{\{.*?\}\}", re.S)


def plain_word(match):
    return "\n".join("X" * len(part) for part in match.group().split("\n"))


def block_of(run, lines):
    """The first line and the column of the block's text in the workflow, and
    whether its lines and columns are the workflow's one for one (a literal
    block's and a one-line value's are; a folded block or a value flowing
    over lines is joined, so its findings name where it starts)."""
    if run.style == "|" or run.style == ">":
        first = run.start_mark.line + 1
        content = next((n for n in range(first, len(lines)) if lines[n].strip()), first)
        indent = len(lines[content]) - len(lines[content].lstrip(" ")) if content < len(lines) else 0
        return first + 1, indent, run.style == "|"
    quoted = 1 if run.style in ("'", '"') else 0
    one_line = run.start_mark.line == run.end_mark.line and "\n" not in run.value
    return line(run), run.start_mark.column + quoted, one_line


def rc_near(path):
    """The .shellcheckrc shellcheck itself would read for a script beside
    the workflow."""
    folder = os.path.dirname(os.path.abspath(path))
    while True:
        rc = os.path.join(folder, ".shellcheckrc")
        if os.path.isfile(rc):
            return rc
        parent = os.path.dirname(folder)
        if parent == folder:
            return None
        folder = parent


def main(paths):
    findings = []
    blocks = {}
    other = 0
    work = tempfile.mkdtemp()
    try:
        for number, path in enumerate(paths):
            try:
                workflow, lines = load(path)
            except (OSError, yaml.YAMLError) as error:
                mark = getattr(error, "problem_mark", None)
                findings.append((path, mark.line + 1 if mark else 1, 1, f"error: not a workflow this check reads: {error}"))
                continue
            folder = os.path.join(work, str(number))
            os.mkdir(folder)
            rc = rc_near(path)
            if rc:
                shutil.copy(rc, folder)
            for _, job in jobs(workflow):
                for step in steps(job):
                    run = get(step, "run")
                    if run is None:
                        continue
                    shell = shell_of(workflow, job, step)
                    if shell is None:
                        findings.append(
                            (
                                path,
                                line(run),
                                run.start_mark.column + 1,
                                "error: a run: step whose shell cannot be told (its runner is an expression, "
                                "or its legs run on Windows and elsewhere): name its shell",
                            )
                        )
                        continue
                    if shell not in ("bash", "sh") or not isinstance(run, yaml.ScalarNode):
                        other += 1
                        continue
                    script = os.path.join(folder, f"{len(blocks)}.sh")
                    with open(script, "w", encoding="utf-8") as f:
                        f.write(f"#!/usr/bin/env {shell}\n" + EXPRESSION.sub(plain_word, run.value) + "\n")
                    blocks[script] = (path,) + block_of(run, lines)
        if blocks:
            checked = subprocess.run(
                ["shellcheck", "--format=json1", *blocks], capture_output=True, text=True, cwd=work, check=False
            )
            if checked.returncode not in (0, 1):
                print(f"shellcheck could not check the workflows' blocks: {checked.stderr.strip()}")
                return 2
            for comment in json.loads(checked.stdout)["comments"]:
                path, first, indent, literal = blocks[os.path.join(work, comment["file"])]
                at = comment["line"] - 2
                where = (first + at, indent + comment["column"]) if literal else (first, indent + 1)
                findings.append((path, *where, f"{comment['level']}: {comment['message']} [SC{comment['code']}]"))
    finally:
        shutil.rmtree(work)
    for path, at, column, message in sorted(findings):
        print(f"{path}:{at}:{column}: {message}")
    print(f"{len(blocks)} bash and sh blocks checked, {other} run: steps in other shells")
    if paths and not blocks:
        print("FAIL: no bash block found in the workflows' run: steps")
        return 1
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
