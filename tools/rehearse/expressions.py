"""The workflow's ${{ }} expressions as GitHub evaluates them. Each is
translated to Python over Values, which give GitHub's meanings: the truth of
a value, loose comparison (a string and a number compare as numbers, strings
in any case), case-insensitive members that are null when missing. A form
outside these, or a name the rehearsal does not know, raises Unsupported,
so the rehearsal fails rather than take it for empty."""

import json
import math
import re

TOKEN = re.compile(r"\s*(?:(?P<number>\d+(?:\.\d+)?)|'(?P<string>(?:[^']|'')*)'|(?P<op>==|!=|&&|\|\||[!()\[\],])|"
                   r"\.(?P<member>[A-Za-z_][\w-]*)|(?P<name>[A-Za-z_][\w-]*))")
WORDS = {"&&": " and ", "||": " or ", "!": "~", "true": "V(True)", "false": "V(False)", "null": "V(None)"}


class Unsupported(Exception):
    pass


def text(raw):
    if isinstance(raw, bool) or raw is None:
        return {True: "true", False: "false", None: ""}[raw]
    if isinstance(raw, (dict, list)):
        return json.dumps(raw, indent=2)
    return str(int(raw)) if isinstance(raw, float) and raw.is_integer() else str(raw)


def number(raw):
    try:
        return float(raw or 0) if not isinstance(raw, (dict, list)) else math.nan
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
    "fromjson": lambda s: json.loads(text(s)),
    "tojson": lambda v: json.dumps(v, indent=2),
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
        at, kind = token.end(), token.lastgroup
        word = token[kind]
        code.append({"number": lambda: "V({})".format(float(word)), "string": lambda: "V({!r})".format(word.replace(
            "''", "'")), "op": lambda: WORDS.get(word, word), "member": lambda: "[{!r}]".format(word),
            "name": lambda: WORDS.get(word.lower(), "_" + word.lower().replace("-", "_"))}[kind]())
    failed = contexts["status"]["failed"]
    names = {"_" + k: V(v) for k, v in contexts.items()}
    names.update({"_" + k: (lambda f: lambda *a: V(f(*[V(x).raw for x in a])))(f) for k, f in FUNCTIONS.items()})
    names.update(_success=lambda: V(not failed), _failure=lambda: V(failed), _cancelled=lambda: V(False),
                 _always=lambda: V(True), V=V)
    try:
        return V(eval("".join(code), {"__builtins__": {}}, names)).raw
    except (NameError, SyntaxError, TypeError, ValueError, IndexError) as error:
        raise Unsupported("the expression '{}' is not one the rehearsal evaluates: {}".format(source, error))


WHOLE = re.compile(r"^\s*\$\{\{((?:(?!\}\}).)*)\}\}\s*$", re.S)
PART = re.compile(r"\$\{\{(.*?)\}\}", re.S)


def value_of(value, contexts):
    """A value of the workflow with its expressions evaluated: a string that
    is one expression is its value, of whatever type; others are text."""
    if isinstance(value, dict):
        return {k: value_of(v, contexts) for k, v in value.items()}
    if isinstance(value, list):
        return [value_of(v, contexts) for v in value]
    if isinstance(value, str) and WHOLE.match(value):
        return evaluate(WHOLE.match(value)[1], contexts)
    return interpolate(value, contexts) if isinstance(value, str) else value


def interpolate(value, contexts):
    return PART.sub(lambda match: text(evaluate(match[1], contexts)), str(value))


def condition(source, contexts):
    """An if: as the runner takes it: success() && it, unless it calls a
    status function itself."""
    source = str(source if source is not None else "success()")
    source = WHOLE.match(source)[1] if WHOLE.match(source) else source
    if not re.search(r"\b(success|failure|cancelled|always)\s*\(", source, re.I):
        source = "success() && ({})".format(source)
    return bool(V(evaluate(source, contexts)))
