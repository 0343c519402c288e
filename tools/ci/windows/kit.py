"""What the Windows job's scripts share: how the kit is started, and how
result.txt and the job's files are read and written.

On Windows the kit is started with cmd, as a tester starts it; anywhere else
the rehearsal runs these scripts, and Wine's cmd stands in for it.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile

# The runner's console is no UTF-8 one on Windows, and a path of the kit has
# Cyrillic letters: printed as they are, they would end the script.
sys.stdout.reconfigure(encoding="utf-8", errors="backslashreplace")
sys.stderr.reconfigure(encoding="utf-8", errors="backslashreplace")

# The line of the runner for a program that passed, as it writes it (notes
# such as ", 1 skipped" may follow).
PASSED = "==== {} passed"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def copy_of_kit(kit):
    """A copy of the unpacked kit in a folder of its own, for a check that
    runs it apart from the main run, without that run's result.txt, which
    must never be taken for the check's own."""
    folder = os.path.join(tempfile.mkdtemp(dir=os.environ.get("RUNNER_TEMP")), "kit")
    shutil.copytree(kit, folder)
    stale = os.path.join(folder, "result.txt")
    if os.path.exists(stale):
        os.remove(stale)
    return folder


def run_kit(folder, programs, timeout, deadline=None):
    """Runs run-tests.cmd in folder with input from nul, as from a prompt:
    returns its exit code, or fails when it does not end within timeout
    seconds, once the whole tree of processes it started is ended: cmd, the
    runner and its test programs, which would otherwise go on into the later
    steps."""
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


def show_tail(lines, count=10):
    for line in (lines or [])[-count:]:
        print("  | " + line)


def append(variable, text):
    """Appends text to the file that the job's variable names (GITHUB_ENV,
    GITHUB_STEP_SUMMARY)."""
    path = os.environ.get(variable)
    if not path:
        fail(variable + " is not set: this runs as a step of the Windows job")
    with open(path, "a", encoding="utf-8", newline="\n") as out:
        out.write(text)
