"""The UI language is Windows' own, not the formats' that a tester sets apart
from it: with the formats set to another language (Set-Culture, before this
step) the kit still reports the image's UI language.

usage: ui_language.py KIT FORMATS

FORMATS is the formats' language a step before set, as "ru-RU". On Windows
this script asks Windows for the formats and the UI language themselves.
Off Windows, where the rehearsal runs it under Wine, FORMATS stands for what
Windows would answer, and the UI language is Wine's: that of the locale's
messages.
"""

import os
import sys

from kit import copy_of_kit, fail, result_lines, run_kit, show_tail


def windows_languages():
    """The formats' language and the UI language, as a program started now
    sees them, in the words the kit uses."""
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


def wine_language():
    """The UI language under Wine, which follows the locale's messages: en-US
    for C or POSIX."""
    for variable in ("LC_ALL", "LC_MESSAGES", "LANG"):
        name = os.environ.get(variable, "").split(".")[0]
        if name:
            return "en-US" if name in ("C", "POSIX") else name.replace("_", "-")
    return "en-US"


if len(sys.argv) != 3:
    fail("usage: ui_language.py KIT FORMATS")
want_formats = sys.argv[2]
formats, language = windows_languages() if os.name == "nt" else (want_formats, wine_language())
if formats != want_formats:
    fail("a new process sees the formats of '{}', not {}".format(formats, want_formats))
if formats == language:
    fail("the formats and the UI language are both {}: nothing tells one from the other".format(language))

folder = copy_of_kit(sys.argv[1])
code = run_kit(folder, ["model_test.exe"], timeout=300)
lines = result_lines(folder)
want = "UI language: " + language
if code != 0 or lines is None or want not in lines:
    print("FAIL: exit code {}, expected 0 and the line '{}'".format(code, want))
    show_tail((lines or [])[:8])
    sys.exit(1)
print("ok: with the formats {} the UI language reads {}".format(formats, language))
