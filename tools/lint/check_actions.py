#!/usr/bin/env python3
"""What neither workflow checker knows of the actions a workflow uses: each
step's "uses:" pinned by a full commit with its version beside it
("OWNER/REPO@COMMIT # vX.Y.Z"), that commit and version recorded in
pinned_actions.txt beside this script, a major that runs on Node 24, and
every key under the step's "with:" an input of that commit's action.yml. A
"uses:" anywhere else (a job that calls a workflow) is refused, since none of
that would be checked of it.

A step's time limit is below its job's (GitHub's default for a job is 360
minutes), so that a hang fails the step and the steps after it that show
what happened still run, where the job's limit would cancel them. An
artifact uploaded from a job of a matrix is named for its leg, so that no
leg overwrites another's. A workflow that runs the release check passes it,
in WINDOWS_IMAGES, the same Windows images as its jobs run on, so that no
image's record can be left out unnoticed.

usage: check_actions.py WORKFLOW...   (run from the project's root)

Prints one line per problem, "FILE:LINE: MESSAGE", and exits 1 when there is
any, 0 when there is none, 2 when it could not check.
"""

import os
import re
import sys

import yaml

from workflow import jobs, steps, windows_images
from yaml_nodes import get, line, load, pairs, text, walk

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pinned_actions.txt")
DEFAULT_JOB_LIMIT = "360"
VERSION = re.compile(r"v[0-9]+\.[0-9]+\.[0-9]+")
COMMIT = re.compile(r"[0-9a-f]{40}")
MATRIX_NAME = re.compile(r"\$\{\{\s*matrix\.")


def read_table():
    """{action: (first major on Node 24, {commit: (version, inputs)})}."""
    table = {}
    with open(TABLE, encoding="utf-8") as f:
        for row in f:
            fields = row.split()
            if not fields or fields[0].startswith("#"):
                continue
            action, commit, version, node24, *inputs = fields
            table.setdefault(action, (node24, {}))[1][commit] = (version, inputs)
    return table


def major(version):
    return int(version[1:].split(".")[0])


def number(node):
    try:
        return float(text(node))
    except (TypeError, ValueError):
        return None


class Check:
    def __init__(self, path, table, table_name):
        self.path = path
        self.table = table
        self.table_name = table_name
        self.problems = []

    def problem(self, node, message):
        self.problems.append((line(node), message))

    def step(self, job, step, lines):
        uses = get(step, "uses")
        if uses is None:
            return
        spec = text(uses) or ""
        if spec.startswith("./"):
            return
        after = lines[uses.end_mark.line][uses.end_mark.column :].strip()
        comment = after[1:].strip() if after.startswith("#") else ""
        action, _, ref = spec.partition("@")
        if not COMMIT.fullmatch(ref) or not VERSION.fullmatch(comment):
            self.problem(
                uses, f'{spec} is not pinned by a full commit with its version beside it ("{action}@COMMIT # vX.Y.Z")'
            )
            return
        if action not in self.table:
            self.problem(uses, f"{action} is not in {self.table_name}")
            return
        node24, commits = self.table[action]
        if major(comment) < major(node24):
            self.problem(uses, f"{action} v{major(comment)} runs on Node 20: {node24} is its first major on Node 24")
            return
        if commits.get(ref, ("", []))[0] != comment:
            self.problem(
                uses,
                f"{action}@{ref} # {comment} is not in {self.table_name}: record that commit with the inputs of its action.yml",
            )
            return
        inputs = commits[ref][1]
        given = pairs(get(step, "with"))
        if action == "actions/upload-artifact" and get(job, "strategy", "matrix") is not None:
            name = get(step, "with", "name")
            if not MATRIX_NAME.search(text(name) or ""):
                self.problem(
                    name or uses,
                    f"artifact {text(name) or 'artifact (the default name)'} of a job of a matrix, named for no leg: "
                    "each leg would overwrite the same artifact",
                )
        for key, key_node, _ in given:
            if key not in inputs:
                self.problem(key_node, f"{key} is no input of {action} {comment} (its inputs: {' '.join(inputs)})")

    def limits(self, job):
        job_node = get(job, "timeout-minutes")
        job_limit = number(job_node) if job_node is not None else float(DEFAULT_JOB_LIMIT)
        if job_limit is None:
            return
        written = text(job_node) if job_node is not None else f"{DEFAULT_JOB_LIMIT} (GitHub's default)"
        for step in steps(job):
            limit = get(step, "timeout-minutes")
            if number(limit) is not None and number(limit) >= job_limit:
                self.problem(
                    limit,
                    f"a step limit of {text(limit)} minutes, not below its job limit of {written}: "
                    "the job would be cancelled first, and the steps after it with it",
                )

    def release(self, workflow, job, step):
        if "check_release" not in (text(get(step, "run")) or ""):
            return
        given = None
        for holder in (step, job, workflow):
            given = given or get(holder, "env", "WINDOWS_IMAGES")
        want = windows_images(workflow)
        if given is None:
            self.problem(get(step, "run"), "the release check is given no WINDOWS_IMAGES")
            return
        got = (text(given) or "").replace('"', " ").replace("'", " ").split()
        if not want:
            self.problem(given, "WINDOWS_IMAGES, but no job that runs on Windows to compare it with")
        elif sorted(set(got)) != sorted(want) or len(got) != len(want):
            self.problem(given, f"WINDOWS_IMAGES is {' '.join(got)} but the matrix runs {' '.join(want)}")

    def workflow(self):
        try:
            workflow, lines = load(self.path)
        except (OSError, yaml.YAMLError) as error:
            mark = getattr(error, "problem_mark", None)
            self.problems.append((mark.line + 1 if mark else 1, f"not a workflow this check reads: {error}"))
            return
        read = set()
        for _, job in jobs(workflow):
            self.limits(job)
            for step in steps(job):
                read.update(id(key) for name, key, _ in pairs(step) if name == "uses")
                self.step(job, step, lines)
                self.release(workflow, job, step)
        for key, _ in walk(workflow):
            if isinstance(key, yaml.ScalarNode) and key.value == "uses" and id(key) not in read:
                self.problem(key, "a uses: outside a step list this check reads")


def main(paths):
    if not paths:
        print("usage: check_actions.py WORKFLOW...")
        return 2
    try:
        table = read_table()
    except (OSError, ValueError) as error:
        print(f"{TABLE}: {error}")
        return 2
    table_name = os.path.relpath(TABLE)
    found = 0
    for path in paths:
        check = Check(path, table, table_name)
        check.workflow()
        for at, message in sorted(check.problems):
            print(f"{path}:{at}: {message}")
        found += len(check.problems)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
