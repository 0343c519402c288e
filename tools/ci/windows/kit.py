"""The Windows job's steps on the self-test kit Debian 12 built, one word a
step (the workflow calls each in one line):

  kit.py unpack ZIP IMAGE  unpacks it into KIT, a path with a space and
                           Cyrillic letters, as on a tester's desktop; records
                           the zip's SHA-256 as RUNNER_TEMP/ran/IMAGE.sha256
  kit.py run IMAGE         runs it as from a prompt; exits with its code
  kit.py facts IMAGE       what only real Windows shows, from result.txt
  kit.py without-dll       a program whose DLL is missing ends at once
  kit.py ui-language LANG  the UI language apart from the formats, set to LANG
                           and put back
  kit.py languages         the formats and the UI language this process sees
  kit.py images PRIVATE    the images as a JSON list (PRIVATE: true in a
                           private repository), for the workflow's plan

Off Windows the rehearsal runs these steps, and Wine's cmd stands in for the
cmd a tester starts the kit with.
"""

import hashlib
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile

# The report's one reader, beside the tools.
TOOLS = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, TOOLS)
import kit_report  # noqa: E402

# The runner's console is no UTF-8 one on Windows, and a path of the kit has
# Cyrillic letters: printed as they are, they would end the script.
sys.stdout.reconfigure(encoding="utf-8", errors="backslashreplace")
sys.stderr.reconfigure(encoding="utf-8", errors="backslashreplace")

# The line of the runner for a program that passed, as it writes it (notes
# such as ", 1 skipped" may follow).
PASSED = "==== {} passed"
# Each image's facts, by the reader's names, each a pattern its value
# matches whole; whether the error mode's case runs there; and whether GitHub
# hosts it for a private repository too. Off Windows the facts are Wine's
# whatever the image: its 32-bit prefix is a 32-bit Windows, and the error
# mode's case skips itself, since Wine does not pass the error mode on.
IMAGES = {
    "windows-2022": ({"machine": "x64", "programs": "WOW64", "wine": "no"}, "ran", True),
    "windows-2025": ({"machine": "x64", "programs": "WOW64", "wine": "no"}, "ran", True),
    # A 32-bit x86 program on ARM64 runs under emulation.
    "windows-11-arm": ({"machine": "ARM64", "programs": "WOW64 emulation", "wine": "no"}, "ran", False),
}
WINE = ({"machine": "x86", "programs": "native", "wine": r"[0-9]+\.[0-9]+.*"}, "skipped")
ERROR_MODE_CASE = "SKIPPED process_test.exe: StartedByTheKit."


# The same on every runner, so that no step hands it to the next: the
# workflow's uploads name it too.
KIT = os.path.join(os.environ.get("RUNNER_TEMP", ""), "самопроверка lpg", "lpg-density-selftest")


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def copy_of_kit(kit):
    """A copy of the unpacked kit in a folder of its own, for a check that
    runs it apart from the main run, without that run's result.txt, which
    must never be taken for the check's own."""
    folder = os.path.join(tempfile.mkdtemp(dir=os.environ.get("RUNNER_TEMP")), "kit")
    shutil.copytree(kit, folder, ignore=shutil.ignore_patterns("result.txt"))
    return folder


def run_kit(folder, programs, timeout, deadline=None):
    """Runs run-tests.cmd in folder with input from nul, so that it never
    waits for a key: returns its exit code, or fails when it does not end
    within timeout seconds, below the step's limit, once the whole tree of
    processes it started is ended: cmd, the runner and its test programs,
    which would otherwise go on into the later steps."""
    environment = dict(os.environ)
    if deadline:
        environment["LPG_TEST_DEADLINE"] = str(deadline)
    launch = ["cmd", "/c"] if os.name == "nt" else ["wine", "cmd", "/c"]
    # Off Windows, every process that Wine starts for the kit stays in the
    # launcher's process group.
    kit = subprocess.Popen(launch + ["run-tests.cmd"] + programs, cwd=folder, stdin=subprocess.DEVNULL,
                           env=environment, start_new_session=os.name != "nt")
    try:
        return kit.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        if os.name == "nt":
            subprocess.run(["taskkill", "/T", "/F", "/PID", str(kit.pid)])
        else:
            os.killpg(kit.pid, signal.SIGKILL)
        kit.wait()
        fail("run-tests.cmd {} did not end within {} s: its processes were ended".format(" ".join(programs), timeout))


def result_lines(folder):
    """The lines of result.txt in folder, without the byte order mark and
    Windows' line ends; None when there is none."""
    path = os.path.join(folder, "result.txt")
    if not os.path.isfile(path):
        return None
    with open(path, encoding="utf-8-sig", errors="replace") as result:
        return result.read().splitlines()


def expect(code, lines, want_code, want_line, shown):
    """Fails, with the lines of result.txt that shown picks, unless the kit's
    run in a copy exited with want_code and wrote want_line."""
    if code != want_code or lines is None or want_line not in lines:
        print("FAIL: exit code {}, expected {} and the line: {}".format(code, want_code, want_line))
        for line in (lines or [])[shown]:
            print("  | " + line)
        sys.exit(1)


def append_summary(text):
    with open(os.environ["GITHUB_STEP_SUMMARY"], "a", encoding="utf-8", newline="\n") as out:
        out.write(text)


def unpack(archive, image):
    temp = os.environ["RUNNER_TEMP"]
    with open(archive, "rb") as data:
        digest = hashlib.sha256(data.read()).hexdigest()
    os.makedirs(os.path.join(temp, "ran"), exist_ok=True)
    record = os.path.join(temp, "ran", image + ".sha256")
    with open(record, "w", encoding="ascii", newline="\n") as out:
        out.write(digest + "  lpg-density-selftest.zip\n")
    with zipfile.ZipFile(archive) as kit:
        kit.extractall(os.path.dirname(KIT))
    if not os.path.isfile(os.path.join(KIT, "run-tests.cmd")):
        fail("the zip holds no lpg-density-selftest\\run-tests.cmd")
    print("ok: the kit {} unpacked into {}".format(digest, KIT))


def run(folder, image):
    """Whether the kit passed or not, the end of result.txt goes on the job's
    page, under the image's name."""
    try:
        code = run_kit(folder, [], timeout=40 * 60)
    finally:
        lines = result_lines(folder)
        text = "### Self-test kit on {}\n".format(image)
        if lines is None:
            text += "No result.txt was written.\n"
        else:
            text += "```\n" + "".join(line + "\n" for line in lines[-40:]) + "```\n"
        append_summary(text)
    print("run-tests.cmd: exit code {}".format(code))
    sys.exit(code)


def report_facts(folder):
    """The facts of result.txt in folder, by the report's one reader."""
    try:
        return kit_report.read(os.path.join(folder, "result.txt"))
    except (OSError, kit_report.ReportError) as error:
        fail(str(error))


def facts(folder, image):
    """The commit this workflow runs and the kit's own calculator, the
    processor and how a 32-bit program runs on it, no Wine, and the error
    mode passed on, which the process test's case shows by passing, where
    without it the case skips itself."""
    if image not in IMAGES:
        fail("{} is none of the images {}".format(image, ", ".join(IMAGES)))
    expected, error_mode = IMAGES[image][:2] if os.name == "nt" else WINE
    head = report_facts(folder)
    lines = result_lines(folder)
    commit = subprocess.run(["git", "-C", TOOLS, "rev-parse", "HEAD"], capture_output=True, text=True).stdout.strip()
    if not commit:
        fail("git rev-parse HEAD names no commit in " + TOOLS)
    expected = dict(expected, commit=re.escape(commit), calculator=re.escape(kit_report.KITS_OWN_CALCULATOR))
    faults = ["result.txt says {} is '{}', not '{}'".format(name, head[name], pattern)
              for name, pattern in expected.items() if not re.fullmatch(pattern, head[name])]
    passed = PASSED.format("process_test.exe")
    if not any(line == passed or re.match(re.escape(passed) + "[,;]", line) for line in lines):
        faults.append("result.txt has no line '{}': the error mode's case did not run".format(passed))
    skipped = [line for line in lines if line.startswith(ERROR_MODE_CASE)]
    if error_mode == "ran" and skipped:
        faults.append("the error mode's case skipped itself: " + "; ".join(skipped))
    if error_mode == "skipped" and not skipped:
        faults.append("the error mode's case did not skip itself, as it does under Wine")
    if faults:
        fail("\nFAIL: ".join(faults))
    print("ok: {}: commit {}, Windows {}, Wine: {}, and the process test passed with its error mode's case {}"
          .format(image, head["commit"], head["windows"], head["wine"], error_mode))


def without_dll(kit):
    """With the runner's error mode the loader ends a program whose DLL is
    missing at once with its reason; without it, the loader's box would wait
    for a click until the deadline. A copy of a kit program with the name of
    a DLL it imports changed, in a copy of the kit: the kit's failure is this
    check's success."""
    folder = copy_of_kit(kit)
    # The words for the kit's fault are the runner's (KIT_FAULT), read from it
    # as built: its text in UTF-16, the one string with "a fault of the kit".
    with open(os.path.join(folder, "kit_runner.exe"), "rb") as runner:
        words = re.findall(r"[ -~]*a fault of the kit[ -~]*", runner.read().decode("utf-16-le", "replace"))
    if len(words) != 1:
        fail("kit_runner.exe holds {} texts with \"a fault of the kit\"".format(len(words)))
    with open(os.path.join(folder, "model_test.exe"), "rb") as program:
        image = program.read()
    # The same length, so that nothing else of the file moves.
    broken = image.replace(b"msvcrt.dll", b"lpgnon.dll")
    if broken == image:
        fail("model_test.exe names no msvcrt.dll")
    with open(os.path.join(folder, "without-its-dll.exe"), "wb") as program:
        program.write(broken)
    # The deadline well above the time it takes, so that a box that waits for
    # a click shows as "timed out", not as a slow start.
    start = time.monotonic()
    code = run_kit(folder, ["without-its-dll.exe"], timeout=300, deadline=120)
    expect(code, result_lines(folder), 1, "FAILED  without-its-dll.exe: " + words[0] +
           ": exit code 0xC0000135 (a DLL was not found)", slice(-10, None))
    print("ok: ended at once ({:.0f} s) with its reason".format(time.monotonic() - start))


def languages():
    """The formats' language and the UI language, as this process sees them,
    in the words the kit uses."""
    import ctypes

    kernel32 = ctypes.windll.kernel32
    size = 85  # LOCALE_NAME_MAX_LENGTH
    formats = ctypes.create_unicode_buffer(size)
    if not kernel32.GetUserDefaultLocaleName(formats, size):
        fail("GetUserDefaultLocaleName failed")
    ui = ctypes.create_unicode_buffer(size)
    if not kernel32.LCIDToLocaleName(kernel32.GetUserDefaultUILanguage(), ui, size, 0):
        fail("LCIDToLocaleName failed")
    return formats.value, ui.value


def languages_of_new_process():
    """What a program started now sees, which this process, started before
    the formats changed, need not."""
    seen = subprocess.run([sys.executable, __file__, "languages"], capture_output=True, text=True)
    if seen.returncode or len(seen.stdout.split()) != 2:
        fail("kit.py languages: exit code {}: {}".format(seen.returncode, seen.stdout + seen.stderr))
    return seen.stdout.split()


def set_formats(name):
    """Windows PowerShell's Set-Culture, the documented way to set the user's
    formats, which is all it changes."""
    subprocess.run(["powershell", "-NoProfile", "-NonInteractive", "-Command", "Set-Culture " + name], check=True)


def wine_language():
    """The UI language under Wine, which follows the locale's messages: en-US
    for C or POSIX."""
    for variable in ("LC_ALL", "LC_MESSAGES", "LANG"):
        name = os.environ.get(variable, "").split(".")[0]
        if name:
            return "en-US" if name in ("C", "POSIX") else name.replace("_", "-")
    return "en-US"


def reports_ui_language(kit, language):
    folder = copy_of_kit(kit)
    code = run_kit(folder, ["model_test.exe"], timeout=300)
    said = report_facts(folder)["ui_language"]
    if code != 0 or said != language:
        fail("exit code {} and the UI language {}, where 0 and {} were expected".format(code, said, language))


def ui_language(kit, want_formats):
    """The UI language is Windows' own, not the formats' that a tester sets
    apart from it: with the formats set to want_formats the kit still reports
    the image's UI language. The formats are put back whatever happens."""
    if os.name != "nt":
        language = wine_language()
        reports_ui_language(kit, language)
        print("ok: the UI language reads {}, the locale's; not tried: the formats {} apart from it, since Wine "
              "takes both from the locale's messages and has no Set-Culture".format(language, want_formats))
        return
    before = languages()[0]
    set_formats(want_formats)
    try:
        formats, language = languages_of_new_process()
        if formats != want_formats:
            fail("a new process sees the formats of '{}', not {}".format(formats, want_formats))
        if formats == language:
            fail("the formats and the UI language are both {}: nothing tells one from the other".format(language))
        reports_ui_language(kit, language)
    finally:
        set_formats(before)
    print("ok: with the formats {} the UI language reads {}; the formats {} again".format(formats, language, before))


def print_languages():
    print(*languages())


def images(private):
    if private not in ("true", "false"):
        fail("images takes true or false, not " + private)
    print(json.dumps([image for image, facts in IMAGES.items() if facts[2] or private == "false"]))


STEPS = {"unpack": (unpack, 2), "run": (lambda image: run(KIT, image), 1),
         "facts": (lambda image: facts(KIT, image), 1), "without-dll": (lambda: without_dll(KIT), 0),
         "ui-language": (lambda formats: ui_language(KIT, formats), 1), "languages": (print_languages, 0),
         "images": (images, 1)}
step, count = STEPS.get(sys.argv[1] if len(sys.argv) > 1 else "", (None, None))
if len(sys.argv) - 2 != count:
    fail("usage:\n" + __doc__.split("\n\n")[1])
step(*sys.argv[2:])
