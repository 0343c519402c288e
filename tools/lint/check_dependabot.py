#!/usr/bin/env python3
"""Dependabot's configuration, which neither workflow checker reads: version
2; each entry an ecosystem this project has, with a schedule GitHub accepts
(daily, weekly, monthly, quarterly, semiannually, yearly, or cron with its
cronjob), a cooldown, and its folders (directory: one, or directories: a
list, never both) each holding what that ecosystem reads; and every set of
pins in the project, the workflows' actions and each npm package.json,
watched by an entry. GitHub says nothing about a folder that holds no pins:
they would simply never be updated.

usage: check_dependabot.py FILE   (run from the project's root)

Prints one line per problem, "FILE:LINE: MESSAGE", and exits 1 when there is
any, 0 when there is none, 2 when it could not check.
"""

import os
import sys

import yaml

from yaml_nodes import get, items, line, load, text

INTERVALS = ("daily", "weekly", "monthly", "quarterly", "semiannually", "yearly", "cron")


def package_files():
    """Each npm package.json of the tree, as "FOLDER/package.json"."""
    found = []
    for folder, subfolders, files in os.walk("."):
        subfolders[:] = sorted(
            name for name in subfolders if name != "node_modules" and not (folder == "." and name in ("build", ".git"))
        )
        if "package.json" in files:
            found.append(os.path.normpath(os.path.join(folder, "package.json")))
    return sorted(found)


class Check:
    def __init__(self):
        self.problems = []
        self.actions_watched = False
        self.npm_watched = set()

    def problem(self, node, message):
        self.problems.append((line(node), message))

    def entry(self, number, entry):
        ecosystem = text(get(entry, "package-ecosystem")) or ""
        where = f"entry {number} ({ecosystem})"
        interval_node = get(entry, "schedule", "interval")
        interval = text(interval_node)
        if interval_node is None:
            self.problem(entry, f"{where}: no schedule interval")
        elif interval not in INTERVALS:
            self.problem(
                interval_node, f"{where}: interval {interval}, which GitHub does not accept ({', '.join(INTERVALS)})"
            )
        elif interval == "cron" and not text(get(entry, "schedule", "cronjob")):
            self.problem(interval_node, f"{where}: interval cron without a cronjob")
        if get(entry, "cooldown") is None:
            self.problem(entry, f"{where}: no cooldown: a release would be proposed the day it appears")
        one, listed = get(entry, "directory"), get(entry, "directories")
        if one is not None and listed is not None:
            self.problem(listed, f"{where}: both directory and directories")
        folders = ([one] if one is not None else []) + items(listed)
        if not folders:
            self.problem(entry, f"{where}: no directory")
        if ecosystem not in ("github-actions", "npm"):
            self.problem(entry, f"{where}: this project has no {ecosystem} pins")
            return
        for node in folders:
            directory = text(node) or ""
            folder = directory.strip("/")
            if ecosystem == "github-actions":
                if folder or not os.path.isdir(".github/workflows"):
                    self.problem(
                        node, f"{where}: directory {directory}: the workflows' actions are read from / (.github/workflows)"
                    )
                else:
                    self.actions_watched = True
            elif all(os.path.isfile(os.path.join(".", folder, name)) for name in ("package.json", "package-lock.json")):
                self.npm_watched.add(os.path.normpath(os.path.join(folder, "package.json")))
            else:
                self.problem(node, f"{where}: directory {directory} holds no package.json with its package-lock.json")

    def configuration(self, root):
        version = get(root, "version")
        if text(version) != "2":
            self.problem(version or root, f"version {text(version) or '(none)'}, not 2")
        updates = get(root, "updates")
        entries = items(updates)
        if not entries:
            self.problem(updates or root, "no entry under updates")
            return
        for number, entry in enumerate(entries, 1):
            self.entry(number, entry)
        workflows = os.path.isdir(".github/workflows") and any(
            name.endswith((".yml", ".yaml")) for name in os.listdir(".github/workflows")
        )
        if workflows and not self.actions_watched:
            self.problem(updates, "no github-actions entry: the workflows' actions would never be updated")
        for pins in package_files():
            if pins not in self.npm_watched:
                self.problem(updates, f"no npm entry for {pins}: its pins would never be updated")


def main(args):
    if len(args) != 1:
        print("usage: check_dependabot.py FILE")
        return 2
    path = args[0]
    check = Check()
    try:
        root, _ = load(path)
    except (OSError, yaml.YAMLError) as error:
        mark = getattr(error, "problem_mark", None)
        print(f"{path}:{mark.line + 1 if mark else 1}: not a configuration this check reads: {error}")
        return 1
    if root is None:
        print(f"{path}:1: empty")
        return 1
    check.configuration(root)
    for at, message in sorted(check.problems):
        print(f"{path}:{at}: {message}")
    return 1 if check.problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
