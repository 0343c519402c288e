"""What the lint needs to know of a GitHub Actions workflow beyond its
schema: its jobs and steps, the runners a job's legs run on, and the shell
a run: step runs in."""

import re

from yaml_nodes import get, items, pairs, text

MATRIX_VALUE = re.compile(r"\$\{\{\s*matrix\.([A-Za-z0-9_-]+)\s*\}\}")


def jobs(workflow):
    """(job id, job node) of each job."""
    return [(name, job) for name, _, job in pairs(get(workflow, "jobs"))]


def steps(job):
    return items(get(job, "steps"))


def matrix_values(job, key):
    """The values matrix.KEY takes in a job's legs, in their order; None
    when they cannot be read without running an expression."""
    matrix = get(job, "strategy", "matrix")
    values = []
    nodes = []
    listed = get(matrix, key)
    if listed is not None:
        if not items(listed):
            return None
        nodes += items(listed)
    nodes += [get(entry, key) for entry in items(get(matrix, "include")) if get(entry, key) is not None]
    for node in nodes:
        value = text(node)
        if value is None or "${{" in value:
            return None
        if value not in values:
            values.append(value)
    return values or None


def label_values(job, node):
    """The labels one runs-on entry stands for across the legs."""
    value = text(node)
    if value is None:
        return None
    if "${{" not in value:
        return [value]
    named = MATRIX_VALUE.fullmatch(value.strip())
    return matrix_values(job, named.group(1)) if named else None


def runner_legs(job):
    """The labels of the runner of each leg of a job (one leg without a
    matrix); None when runs-on names a runner only an expression or a runner
    group can tell."""
    node = get(job, "runs-on")
    if get(node, "labels") is not None or get(node, "group") is not None:
        node = get(node, "labels")
    if node is None:
        return None
    legs = [[]]
    for entry in items(node) if items(node) else [node]:
        values = label_values(job, entry)
        if values is None:
            return None
        legs = [leg + [value] for leg in legs for value in values]
    return legs


def on_windows(labels):
    return any("windows" in label.lower() for label in labels)


def windows_images(workflow):
    """Each Windows runner label any job's legs run on, in their order."""
    images = []
    for _, job in jobs(workflow):
        for leg in runner_legs(job) or []:
            for label in leg:
                if on_windows([label]) and label not in images:
                    images.append(label)
    return images


def shell_of(workflow, job, step):
    """The shell a run: step runs in, by its program's name ("bash", "sh",
    "pwsh", "cmd", ...): the step's own, else its job's default, else the
    workflow's, else the runner's (pwsh on Windows, bash elsewhere). None
    when that cannot be told: a shell an expression gives, a runner that
    cannot be read, or a job whose legs run on Windows and elsewhere."""
    for node in (get(step, "shell"), get(job, "defaults", "run", "shell"), get(workflow, "defaults", "run", "shell")):
        if node is None:
            continue
        shell = text(node)
        if not shell or "${{" in shell:
            return None
        return shell.split()[0].rsplit("/", 1)[-1]
    legs = runner_legs(job)
    if not legs:
        return None
    kinds = {on_windows(leg) for leg in legs}
    if len(kinds) != 1:
        return None
    return "pwsh" if kinds.pop() else "bash"
