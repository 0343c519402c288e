"""The YAML files the lint reads, as PyYAML composes them: a tree of nodes
that keeps, for each value, the line and column it was written at, which
every finding names. Nothing here resolves types: a value is its text."""

import yaml


def load(path):
    """The file's root node (None for an empty file) and its lines."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    return yaml.compose(text, Loader=yaml.SafeLoader), text.splitlines()


def line(node):
    return node.start_mark.line + 1


def text(node):
    """A scalar's text; None for a mapping, a list, or no node."""
    return node.value if isinstance(node, yaml.ScalarNode) else None


def pairs(node):
    """A mapping's (key, key node, value node), keys as written."""
    if not isinstance(node, yaml.MappingNode):
        return []
    return [(key.value, key, value) for key, value in node.value if isinstance(key, yaml.ScalarNode)]


def get(node, *keys):
    """The value under a path of keys, or None where any is missing."""
    for key in keys:
        node = next((value for name, _, value in pairs(node) if name == key), None)
        if node is None:
            return None
    return node


def items(node):
    """A list's nodes; none for anything else."""
    return list(node.value) if isinstance(node, yaml.SequenceNode) else []


def walk(node, seen=None):
    """Every (key node, value node) pair of every mapping below node, an
    anchor's nodes once."""
    seen = set() if seen is None else seen
    if id(node) in seen:
        return
    seen.add(id(node))
    if isinstance(node, yaml.MappingNode):
        for key, value in node.value:
            yield key, value
            yield from walk(value, seen)
    elif isinstance(node, yaml.SequenceNode):
        for value in node.value:
            yield from walk(value, seen)
