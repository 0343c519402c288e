"""The built programs read as files.

The calculator: a 32-bit GUI executable that imports only what the dated
list windows_imports.txt allows it on Windows 2000 and carries exactly the
window's template, the flame icon, its manifest and its version block. The
programs of the self-test kit: each imports only what the list allows it on
Windows XP SP3 and carries a manifest that asks what the calculator's asks.

usage: program_image_test.py PROGRAM VERSION KIT_PROGRAMS IMPORTS_LIST
         [unittest's own options]
"""

import os
import re
import struct
import sys
import unittest
import xml.etree.ElementTree as ElementTree
from collections import Counter

try:
    import pefile
except ImportError:
    sys.exit(f"{sys.executable} has no pefile: Debian's package python3-pefile gives it to /usr/bin/python3")

USAGE = "usage: program_image_test.py PROGRAM VERSION KIT_PROGRAMS IMPORTS_LIST [unittest options]"
if len(sys.argv) < 5:
    sys.exit(USAGE)
CALCULATOR, PROJECT_VERSION, KIT_PROGRAMS, IMPORTS_LIST = sys.argv[1:5]

# Style bits, as the platform defines them.
WS_POPUP, WS_CHILD, WS_VISIBLE, WS_CAPTION = 0x80000000, 0x40000000, 0x10000000, 0x00C00000
WS_BORDER, WS_SYSMENU, WS_GROUP, WS_TABSTOP = 0x00800000, 0x00080000, 0x00020000, 0x00010000
DS_SETFONT, DS_MODALFRAME, DS_CENTER = 0x40, 0x80, 0x800
BS_PUSHBUTTON, BS_DEFPUSHBUTTON = 0, 1
ES_RIGHT, ES_AUTOHSCROLL, ES_NUMBER = 2, 0x80, 0x2000
SS_LEFT, SS_RIGHT = 0, 2
TBS_AUTOTICKS, TBS_TOP = 1, 4
WS_EX_TRANSPARENT = 0x20

RT_ICON, RT_DIALOG, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 5, 14, 16, 24
LANG_RUSSIAN_RUSSIA = 0x0419

TITLE = "Расчёт плотности смеси ПРОПАН-БУТАН"

# The window as its users were promised it, control by control, checked
# against the compiled template in the built program: id, class, text, style
# besides WS_CHILD | WS_VISIBLE (which every control has), extended style,
# x, y, cx, cy. It is the acceptance record of the layout, not a second copy
# of the resource script: the script may be rewritten in any form (another
# editor, other macros, another compiler), and this table is what must still
# come out of it. An edit to the layout changes both on purpose.
STATIC_LABEL = WS_GROUP | SS_LEFT
TRACKBAR = WS_TABSTOP | TBS_AUTOTICKS | TBS_TOP
CONTROLS = [
    (1, "BUTTON", "Расчитать", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 129, 145, 50, 14),
    (2, "BUTTON", "Выход", WS_TABSTOP | BS_PUSHBUTTON, 0, 192, 145, 50, 14),
    (1000, "EDIT", "", WS_BORDER | ES_RIGHT, 0, 197, 13, 26, 12),
    (1001, "EDIT", "", WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL | ES_RIGHT, 0, 198, 65, 27, 12),
    (1002, "EDIT", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_RIGHT, 0, 168, 123, 53, 12),
    (-1, "STATIC", "Температура:", STATIC_LABEL, 0, 141, 14, 51, 11),
    (-1, "STATIC", "Cодержание БУТАНА  в смеси:", STATIC_LABEL, 0, 81, 67, 110, 10),
    (-1, "STATIC", "Расчитанная плотность:", WS_GROUP | SS_RIGHT, 0, 101, 120, 58, 16),
    (-1, "STATIC", "%", STATIC_LABEL, 0, 235, 67, 11, 12),
    (1028, "msctls_trackbar32", "Slider1", TRACKBAR, WS_EX_TRANSPARENT, 11, 46, 245, 19),
    (-1, "STATIC", "-40", STATIC_LABEL, 0, 13, 31, 14, 9),
    (-1, "STATIC", "40", STATIC_LABEL, 0, 245, 31, 14, 9),
    (-1, "STATIC", "0", STATIC_LABEL, 0, 133, 31, 8, 8),
    (-1, "STATIC", "|", STATIC_LABEL, 0, 19, 40, 8, 8),
    (-1, "STATIC", "20", STATIC_LABEL, 0, 187, 31, 14, 9),
    (-1, "STATIC", "-20", STATIC_LABEL, 0, 75, 31, 14, 9),
    (-1, "STATIC", "|", STATIC_LABEL, 0, 75, 39, 8, 8),
    (-1, "STATIC", "|", STATIC_LABEL, 0, 133, 40, 8, 8),
    (-1, "STATIC", "|", STATIC_LABEL, 0, 191, 40, 8, 8),
    (-1, "STATIC", "|", STATIC_LABEL, 0, 249, 40, 8, 8),
    (-1, "STATIC", "|", STATIC_LABEL, 0, 107, 40, 8, 8),
    (-1, "STATIC", "|", STATIC_LABEL, 0, 163, 40, 8, 8),
    (-1, "STATIC", "|", STATIC_LABEL, 0, 219, 40, 8, 8),
    (-1, "STATIC", "|", STATIC_LABEL, 0, 47, 40, 8, 8),
    (-1, "STATIC", "30", STATIC_LABEL, 0, 219, 31, 14, 9),
    (-1, "STATIC", "10", STATIC_LABEL, 0, 159, 31, 14, 9),
    (-1, "STATIC", "-10", STATIC_LABEL, 0, 103, 31, 14, 9),
    (-1, "STATIC", "-30", STATIC_LABEL, 0, 45, 31, 14, 9),
    (-1, "STATIC", "град.", STATIC_LABEL, 0, 229, 14, 20, 11),
    (1029, "msctls_trackbar32", "Slider1", TRACKBAR, WS_EX_TRANSPARENT, 11, 95, 245, 19),
    (-1, "STATIC", "0", STATIC_LABEL, 0, 17, 80, 14, 9),
    (-1, "STATIC", "100", STATIC_LABEL, 0, 245, 80, 14, 9),
    (-1, "STATIC", "40", STATIC_LABEL, 0, 106, 80, 8, 8),
    (-1, "STATIC", "|", STATIC_LABEL, 0, 19, 89, 8, 8),
    (-1, "STATIC", "60", STATIC_LABEL, 0, 153, 80, 14, 9),
    (-1, "STATIC", "20", STATIC_LABEL, 0, 59, 80, 14, 9),
    (-1, "STATIC", "|", STATIC_LABEL, 0, 64, 89, 8, 8),
    (-1, "STATIC", "|", STATIC_LABEL, 0, 110, 89, 8, 8),
    (-1, "STATIC", "|", STATIC_LABEL, 0, 155, 89, 8, 8),
    (-1, "STATIC", "|", STATIC_LABEL, 0, 249, 89, 8, 8),
    (-1, "STATIC", "|", STATIC_LABEL, 0, 87, 89, 8, 8),
    (-1, "STATIC", "|", STATIC_LABEL, 0, 133, 89, 8, 8),
    (-1, "STATIC", "|", STATIC_LABEL, 0, 179, 89, 8, 8),
    (-1, "STATIC", "|", STATIC_LABEL, 0, 41, 89, 8, 8),
    (-1, "STATIC", "70", STATIC_LABEL, 0, 176, 80, 14, 9),
    (-1, "STATIC", "50", STATIC_LABEL, 0, 130, 80, 14, 9),
    (-1, "STATIC", "30", STATIC_LABEL, 0, 84, 80, 14, 9),
    (-1, "STATIC", "10", STATIC_LABEL, 0, 37, 80, 14, 9),
    (-1, "STATIC", "кг/ м.куб.", STATIC_LABEL, 0, 227, 120, 21, 21),
    (-1, "STATIC", "80", STATIC_LABEL, 0, 199, 80, 14, 9),
    (-1, "STATIC", "90", STATIC_LABEL, 0, 222, 80, 14, 9),
    (-1, "STATIC", "|", STATIC_LABEL, 0, 202, 89, 8, 8),
    (-1, "STATIC", "|", STATIC_LABEL, 0, 225, 89, 8, 8),
]

ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V2 = "urn:schemas-microsoft-com:asm.v2"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"
WINDOWS_SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"

# The Windows versions an entry of the import list may name, oldest first.
WINDOWS_VERSIONS = ["2000", "XP", "XPSP1", "XPSP2", "XPSP3", "Vista", "7", "8", "10"]
WINDOWS_2000, WINDOWS_XP_SP3 = WINDOWS_VERSIONS.index("2000"), WINDOWS_VERSIONS.index("XPSP3")


def load(path):
    """The program's headers, imports and resources, which is all these tests read."""
    try:
        image = pefile.PE(path, fast_load=True)
    except (OSError, pefile.PEFormatError) as error:
        raise AssertionError(f"{path}: {error}") from None
    image.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IMPORT"],
                                              pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
    return image


def imports(image):
    """Each imported DLL, in upper case, with the names of its functions ("#n" for an ordinal)."""
    found = {}
    for dll in getattr(image, "DIRECTORY_ENTRY_IMPORT", []):
        functions = found.setdefault(dll.dll.decode("ascii").upper(), set())
        for function in dll.imports:
            functions.add(function.name.decode("ascii") if function.name else f"#{function.ordinal}")
    return found


def resources(image, resource_type):
    """Every resource of one type as (id, language, bytes)."""
    found = []
    if not hasattr(image, "DIRECTORY_ENTRY_RESOURCE"):
        return found
    for type_entry in image.DIRECTORY_ENTRY_RESOURCE.entries:
        if type_entry.id != resource_type:
            continue
        for id_entry in type_entry.directory.entries:
            for language_entry in id_entry.directory.entries:
                data = language_entry.data.struct
                found.append((id_entry.id, language_entry.id, image.get_data(data.OffsetToData, data.Size)))
    return found


def subsystem_version(image):
    """The loader refuses a program made for a later subsystem version than its Windows."""
    return (image.OPTIONAL_HEADER.MajorSubsystemVersion, image.OPTIONAL_HEADER.MinorSubsystemVersion)


class Cursor:
    """Little-endian fields read one after another, as dialog templates and icon groups lay them out."""

    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, layout):
        values = struct.unpack_from("<" + layout, self.data, self.at)
        self.at += struct.calcsize("<" + layout)
        return values if len(values) > 1 else values[0]

    def align4(self):
        self.at = (self.at + 3) & ~3

    def text(self):
        end = self.at
        while self.data[end:end + 2] != b"\0\0":
            if end >= len(self.data):
                raise AssertionError(f"a text at byte {self.at} that runs past the end")
            end += 2
        value = self.data[self.at:end].decode("utf-16-le")
        self.at = end + 2
        return value

    # A name or an ordinal, as dialog templates store classes, menus and texts.
    def name_or_ordinal(self):
        first = self.take("H")
        if first == 0:
            return ""
        if first == 0xFFFF:
            return f"#{self.take('H')}"
        self.at -= 2
        return self.text()


def class_name(stored):
    """Window class names are case-insensitive; the predefined classes go in as ordinals."""
    return {"#128": "BUTTON", "#129": "EDIT", "#130": "STATIC"}.get(stored, stored.upper())


def manifest_elements(image):
    """The one manifest's root, or why there is none: the loader reads the one of id 1."""
    manifests = resources(image, RT_MANIFEST)
    if len(manifests) != 1 or manifests[0][0] != 1:
        return None, f"{len(manifests)} manifests, ids {[entry[0] for entry in manifests]}"
    try:
        return ElementTree.fromstring(manifests[0][2]), ""
    except ElementTree.ParseError as error:
        return None, f"a manifest that does not parse: {error}"


def split_tag(tag):
    """An element's namespace and local name, as ElementTree resolved them."""
    return tuple(tag[1:].split("}", 1)) if tag.startswith("{") else ("", tag)


def own_text(element):
    """The text directly inside an element, between its children too."""
    return ((element.text or "") + "".join(child.tail or "" for child in element)).strip()


def walk(element, path=""):
    """Each element with where it stands: its ancestors' and its own {namespace}name."""
    path += "/" + element.tag
    yield path, element
    for child in element:
        yield from walk(child, path)


def at(ns, name):
    return "/{%s}%s" % (ns, name)


def requests(image):
    """What a manifest asks of Windows: every element but the program's own name and
    description, each with its place, its attributes and its text; or why there is none."""
    root, why = manifest_elements(image)
    if root is None:
        return [], why
    asked = []
    for path, element in walk(root):
        if split_tag(element.tag)[1] in ("assemblyIdentity", "description"):
            continue
        attributes = "".join(f" {key}={value}" for key, value in sorted(element.attrib.items()))
        asked.append(f"{path}{attributes} {own_text(element)}")
    return sorted(asked), ""


def is_four_part_version(version):
    """Four numbers from 0 to 65535: the only form of a version the loader takes."""
    parts = version.split(".")
    return len(parts) == 4 and all(re.fullmatch(r"[0-9]{1,5}", part) and int(part) <= 65535 for part in parts)


def allowed_imports():
    """The list of every function a shipped program may import, "DLL function oldest-Windows
    who note...", as {"DLL function": (oldest Windows, the calculator may import it too)},
    with each line it cannot read."""
    allowed, errors = {}, []
    try:
        with open(IMPORTS_LIST, encoding="utf-8") as file:
            lines = file.read().splitlines()
    except OSError as error:
        return allowed, [f"the import list: {error}"]
    for number, line in enumerate(lines, 1):
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        dll, function, windows, who = (words + ["", "", "", ""])[:4]
        key = f"{dll} {function}"
        if windows not in WINDOWS_VERSIONS or who not in ("calculator", "kit") or dll != dll.upper() \
                or key in allowed:
            errors.append(f"line {number}: {line}")
            continue
        allowed[key] = (WINDOWS_VERSIONS.index(windows), who == "calculator")
    if not allowed:
        errors.append("no entry")
    return allowed, errors


def disallowed(name, image, calculator, oldest_windows):
    """Each import of the program that the list does not allow it, with why: the calculator
    may import only the calculator's entries, and nothing may come later than the program's
    oldest Windows."""
    allowed, errors = allowed_imports()
    count = 0
    for dll, functions in sorted(imports(image).items()):
        for function in sorted(functions):
            count += 1
            imported = f"{name} imports {dll} {function}"
            entry = allowed.get(f"{dll} {function}")
            if entry is None:
                errors.append(f"{imported}, which is not on the list")
            elif calculator and not entry[1]:
                errors.append(f"{imported}, which the list allows only the kit")
            elif entry[0] > oldest_windows:
                errors.append(f"{imported}, which came with Windows {WINDOWS_VERSIONS[entry[0]]}, "
                              f"after Windows {WINDOWS_VERSIONS[oldest_windows]}")
    if count < 10:
        errors.append(f"{name} imports {count} functions: not the program")
    return errors


def kit_programs():
    """The kit's programs as built, one a line, the runner first."""
    with open(KIT_PROGRAMS, encoding="utf-8") as file:
        return [line.strip() for line in file if line.strip()]


class ProgramImage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.image = load(CALCULATOR)
        cls.imports = imports(cls.image)

    def test_is_a_32_bit_windows_gui_program_with_dep_and_aslr(self):
        header, optional = self.image.FILE_HEADER, self.image.OPTIONAL_HEADER
        self.assertEqual({
            "machine": hex(header.Machine), "format": hex(optional.Magic),
            "executable": bool(header.Characteristics & 0x0002), "subsystem": optional.Subsystem,
            "ASLR": bool(optional.DllCharacteristics & 0x0040), "DEP": bool(optional.DllCharacteristics & 0x0100),
            "timestamp": header.TimeDateStamp,
        }, {
            "machine": hex(0x014C), "format": hex(0x010B),  # i386, PE32
            "executable": True, "subsystem": 2,  # Windows GUI
            "ASLR": True, "DEP": True,
            "timestamp": 0,  # a build time in the header makes every build differ
        })

    # The window's own DLLs; whatever else it imports is on the list of
    # test_imports_only_what_the_list_allows_on_windows_2000.
    def test_imports_the_windows_dlls(self):
        self.assertIn("USER32.DLL", self.imports)
        self.assertIn("COMCTL32.DLL", self.imports)

    # The 32-bit time functions stop in January 2038.
    def test_reads_the_clock_with_sixty_four_bit_time(self):
        thirty_two_bit = {"time", "_time32", "localtime", "_localtime32", "gmtime", "_gmtime32", "mktime",
                          "_mktime32", "_mkgmtime", "_mkgmtime32", "ctime", "_ctime32", "difftime", "_difftime32",
                          "localtime_s", "_localtime32_s"}
        used = sorted(f"{dll} {function}" for dll, functions in self.imports.items()
                      for function in functions & thirty_two_bit)
        self.assertEqual(used, [], "32-bit time functions")
        self.assertIn("_localtime64", self.imports.get("MSVCRT.DLL", set()))

    # Narrow-character window functions would show the texts through the
    # system's code page for programs that are not Unicode.
    def test_uses_only_wide_character_window_functions(self):
        user32 = self.imports.get("USER32.DLL", set())
        narrow = sorted(f for f in user32 if len(f) > 1 and f[-1] == "A" and f[-2].islower())
        self.assertEqual(narrow, [], "narrow-character window functions")
        self.assertIn("CreateDialogParamW", user32)
        self.assertIn("MessageBoxW", user32)

    # Decoded field by field from the bytes the dialog manager reads: no
    # library reads a template, and windres's decompiled script changes its
    # statements with how the script was written.
    def test_dialog_template_is_the_windows_layout(self):
        dialogs = resources(self.image, RT_DIALOG)
        self.assertEqual(len(dialogs), 1, "dialog templates")
        resource_id, language, data = dialogs[0]
        self.assertEqual(resource_id, 101)
        self.assertEqual(language, LANG_RUSSIAN_RUSSIA)

        # Each record is read whole before it is compared, so that a field
        # that differs names itself and the next record is read where it is.
        t = Cursor(data)
        version, signature, help_id, ex_style, style, count = t.take("HHIIIH")
        dialog = {"version": version, "signature": hex(signature), "help id": help_id, "extended style": hex(ex_style),
                  "style": hex(style), "controls": count, "x, y, cx, cy": t.take("hhhh"), "menu": t.name_or_ordinal(),
                  "class": t.name_or_ordinal(), "title": t.text(), "points, weight, italic, character set":
                  t.take("HHBB"), "font": t.text()}
        with self.subTest("the dialog"):
            self.assertEqual(dialog, {
                "version": 1, "signature": hex(0xFFFF),  # an extended template
                "help id": 0, "extended style": hex(0),
                "style": hex(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT),
                "controls": len(CONTROLS), "x, y, cx, cy": (0, 0, 267, 174),
                "menu": "", "class": "",  # no menu; the dialog manager's own class
                "title": TITLE, "points, weight, italic, character set": (8, 0, 0, 1), "font": "MS Shell Dlg"})
            self.assertEqual(style, 0x90C808C0)
        self.assertEqual(count, len(CONTROLS), "controls")

        for number, want in enumerate(CONTROLS, 1):
            control_id, window_class, text, control_style, ex_style = want[:5]
            with self.subTest(control=number, id=control_id, text=text):
                t.align4()
                help_id, ex_style_read, style_read, x, y, cx, cy, id_read = t.take("IIIhhhhi")
                control = {"help id": help_id, "extended style": hex(ex_style_read), "style": hex(style_read),
                           "x, y, cx, cy": (x, y, cx, cy), "id": id_read, "class": class_name(t.name_or_ordinal()),
                           "text": t.name_or_ordinal(), "creation data": t.take("H")}
                self.assertEqual(control, {
                    "help id": 0, "extended style": hex(ex_style), "style": hex(WS_CHILD | WS_VISIBLE | control_style),
                    "x, y, cx, cy": want[5:], "id": control_id, "class": class_name(window_class), "text": text,
                    "creation data": 0})

    def test_flame_icon_is_one_opaque_16_colour_image(self):
        groups = resources(self.image, RT_GROUP_ICON)
        self.assertEqual(len(groups), 1, "icon groups")
        resource_id, language, data = groups[0]
        self.assertEqual(resource_id, 102)
        self.assertEqual(language, LANG_RUSSIAN_RUSSIA)
        g = Cursor(data)
        self.assertEqual(g.take("HHH"), (0, 1, 1), "reserved, icons, one image")
        width, height, colours, _, planes, bits, _, image_id = g.take("BBBBHHIH")
        self.assertEqual((width, height, colours, planes, bits, image_id), (32, 32, 16, 1, 4, 1),
                         "width, height, colours, planes, bits a pixel, the image's id")

        images = resources(self.image, RT_ICON)
        self.assertEqual([entry[0] for entry in images], [1], "icon images by id")
        bmp = images[0][2]
        header = struct.unpack_from("<IiiHH", bmp)
        self.assertEqual(header, (40, 32, 64, 1, 4), "header size, width, colour bitmap and mask, planes, bits")
        palette, pixels = 40, 40 + 16 * 4
        mask = pixels + 32 * 16
        self.assertEqual(len(bmp), mask + 32 * 4)
        self.assertEqual(sum(byte != 0 for byte in bmp[mask:]), 0, "bytes of the mask with a transparent pixel")

        def colour(x, y):  # top-down coordinates; rows are stored bottom up
            packed = bmp[pixels + (31 - y) * 16 + x // 2]
            index = packed & 0x0F if x % 2 else packed >> 4
            blue, green, red = bmp[palette + 4 * index:palette + 4 * index + 3]
            return (red, green, blue)

        yellow, red = (255, 255, 0), (255, 0, 0)
        self.assertEqual(colour(0, 0), yellow)
        self.assertEqual(colour(31, 31), yellow)
        self.assertGreater(sum(colour(x, y) == red for y in range(32) for x in range(32)), 150, "red pixels")

    def test_version_resource_describes_the_program_in_russian(self):
        versions = resources(self.image, RT_VERSION)
        self.assertEqual(len(versions), 1, "version blocks")
        self.assertEqual(versions[0][1], LANG_RUSSIAN_RUSSIA)
        self.assertTrue(hasattr(self.image, "VS_VERSIONINFO"), "a version block pefile reads")
        self.assertEqual(self.image.VS_VERSIONINFO[0].Key, b"VS_VERSION_INFO")
        self.assertEqual(self.image.VS_VERSIONINFO[0].ValueLength, 52, "the fixed part's size")
        fixed = self.image.VS_FIXEDFILEINFO[0]
        self.assertEqual(fixed.Signature, 0xFEEF04BD)
        high, low = fixed.FileVersionMS, fixed.FileVersionLS
        self.assertEqual(f"{high >> 16}.{high & 0xFFFF}.{low >> 16}", PROJECT_VERSION, "the fixed file version")

        strings, translations = {}, []
        for info in (entry for entries in self.image.FileInfo for entry in entries):
            if info.Key == b"StringFileInfo":
                self.assertEqual([table.LangID for table in info.StringTable], [b"041904B0"],
                                 "string tables: Russian, UTF-16")
                for table in info.StringTable:
                    strings.update((key.decode(), value.decode()) for key, value in table.entries.items())
            if info.Key == b"VarFileInfo":
                translations += [var.entry.get(b"Translation") for var in info.Var]
        self.assertEqual(strings.get("FileDescription"), TITLE)
        self.assertEqual(strings.get("ProductName"), "lpg-density")
        self.assertEqual(strings.get("OriginalFilename"), "lpg-density.exe")
        self.assertEqual(strings.get("FileVersion"), PROJECT_VERSION)
        self.assertEqual(strings.get("ProductVersion"), PROJECT_VERSION)
        self.assertEqual(translations, ["0x0419 0x04b0"], "the translation: Russian, UTF-16")

    def test_imports_only_what_the_list_allows_on_windows_2000(self):
        self.assertEqual(disallowed("lpg-density.exe", self.image, True, WINDOWS_2000), [])
        self.assertLessEqual(subsystem_version(self.image), (5, 0), "subsystem version")
        self.assertNotEqual(subsystem_version(self.image), (0, 0), "subsystem version")


class Manifest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root, cls.why = manifest_elements(load(CALCULATOR))

    def setUp(self):
        self.assertIsNotNone(self.root, self.why)

    def elements_at(self, path):
        return [element for where, element in walk(self.root) if where == path]

    # The loader reads each element only in its own namespace and ignores it
    # elsewhere: a dpiAware in another one leaves the window scaled as a
    # picture, blurred at 125 to 200 %. Nothing more than these: no
    # dependency, so the classic controls stay.
    def test_declares_dpi_awareness_and_the_supported_windows(self):
        # trustInfo is read in either of two namespaces; its children follow it.
        trust = ASM_V3
        for _, element in walk(self.root):
            ns, name = split_tag(element.tag)
            if name == "trustInfo":
                trust = ns
        self.assertIn(trust, (ASM_V2, ASM_V3), "trustInfo's namespace")
        assembly = at(ASM_V1, "assembly")
        privileges = assembly + at(trust, "trustInfo") + at(trust, "security") + at(trust, "requestedPrivileges")
        compatibility = assembly + at(COMPATIBILITY, "compatibility") + at(COMPATIBILITY, "application")
        settings = assembly + at(ASM_V3, "application") + at(ASM_V3, "windowsSettings")
        expected = {
            assembly: 1,
            assembly + at(ASM_V1, "assemblyIdentity"): 1,
            assembly + at(ASM_V1, "description"): 1,
            assembly + at(trust, "trustInfo"): 1,
            assembly + at(trust, "trustInfo") + at(trust, "security"): 1,
            privileges: 1,
            privileges + at(trust, "requestedExecutionLevel"): 1,
            assembly + at(COMPATIBILITY, "compatibility"): 1,
            compatibility: 1,
            compatibility + at(COMPATIBILITY, "supportedOS"): 4,
            assembly + at(ASM_V3, "application"): 1,
            settings: 1,
            settings + at(WINDOWS_SETTINGS_2005, "dpiAware"): 1,
        }
        found = Counter(path for path, _ in walk(self.root))
        self.assertEqual(dict(found), expected, "elements by place: none the loader would not read as meant")
        self.assertEqual(self.root.get("manifestVersion"), "1.0")

        windows_7_to_11 = {
            "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # 7
            "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # 8
            "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # 8.1
            "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # 10 and 11
        }
        supported = {e.get("Id") for e in self.elements_at(compatibility + at(COMPATIBILITY, "supportedOS"))}
        self.assertEqual(supported, windows_7_to_11, "supportedOS")
        for e in self.elements_at(privileges + at(trust, "requestedExecutionLevel")):
            self.assertEqual(e.attrib, {"level": "asInvoker", "uiAccess": "false"}, "requestedExecutionLevel")
        for e in self.elements_at(settings + at(WINDOWS_SETTINGS_2005, "dpiAware")):
            self.assertEqual(own_text(e), "true", "dpiAware")

    # The program's own identity, which the loader checks before the program
    # starts: a malformed one, a three-part version among them, ends in "the
    # side-by-side configuration is incorrect".
    def test_names_the_program_with_the_projects_version_in_four_parts(self):
        parts = PROJECT_VERSION.split(".")
        version = ".".join(parts + ["0"] * (4 - len(parts)))
        identities = self.elements_at(at(ASM_V1, "assembly") + at(ASM_V1, "assemblyIdentity"))
        self.assertEqual(len(identities), 1, "assemblyIdentity elements")
        identity = identities[0].attrib
        self.assertEqual(identity, {"type": "win32", "name": "lpg-density", "version": version,
                                    "processorArchitecture": "x86"}, "assemblyIdentity")
        self.assertTrue(is_four_part_version(identity.get("version", "")), identity.get("version"))
        self.assertTrue(is_four_part_version(version), f"the project's version {PROJECT_VERSION}")


# The calculator's entries are all in Windows 2000, the kit's in Windows XP
# SP3; the list holds nothing later.
class ImportList(unittest.TestCase):
    def test_dates_every_entry_within_its_programs_windows(self):
        allowed, errors = allowed_imports()
        self.assertEqual(errors, [], "lines of the import list")
        late = sorted(f"{key} ({WINDOWS_VERSIONS[oldest]})" for key, (oldest, calculator) in allowed.items()
                      if oldest > (WINDOWS_2000 if calculator else WINDOWS_XP_SP3))
        self.assertEqual(late, [], "entries later than their program's Windows")


class KitPrograms(unittest.TestCase):
    def setUp(self):
        self.paths = kit_programs()
        self.assertGreaterEqual(len(self.paths), 2, f"{KIT_PROGRAMS} names the kit's programs as built: "
                                "the runner and the tests")

    def test_import_only_what_the_list_allows_on_windows_xp(self):
        self.assertIn("kit_runner.exe", self.paths[0], "the runner first")
        for path in self.paths:
            name = os.path.basename(path)
            with self.subTest(program=name):
                program = load(path)
                self.assertEqual(program.FILE_HEADER.Machine, 0x014C, "i386")
                self.assertEqual(program.OPTIONAL_HEADER.Magic, 0x010B, "PE32")
                self.assertEqual(disallowed(name, program, False, WINDOWS_XP_SP3), [])
                self.assertLessEqual(subsystem_version(program), (5, 1), "subsystem version")

    # Every program of the kit runs as the calculator does: no elevation, none
    # of its writes virtualised, the same Windows versions declared (so
    # Windows tells each its real version), DPI-aware, and the classic
    # controls.
    def test_ask_windows_what_the_calculator_asks(self):
        wanted, why = requests(load(CALCULATOR))
        self.assertNotEqual(wanted, [], f"the calculator's manifest: {why}")
        for path in self.paths:
            name = os.path.basename(path)
            with self.subTest(program=name):
                asked, why = requests(load(path))
                self.assertEqual(why, "", "the manifest")
                asked, wanted_here = Counter(asked), Counter(wanted)
                self.assertEqual({"asks besides": sorted((asked - wanted_here).elements()),
                                  "does not ask": sorted((wanted_here - asked).elements())},
                                 {"asks besides": [], "does not ask": []}, "what its manifest asks of the calculator's")


class IndentedFailures(unittest.TextTestResult):
    """Each failure's lines indented under its FAIL line, as ./lpg test's summary gathers them."""

    def printErrorList(self, flavour, errors):
        for test, error in errors:
            self.stream.writeln(f"{flavour}: {self.getDescription(test)}")
            for line in error.splitlines():
                self.stream.writeln("    " + line)
        self.stream.flush()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[5:], testRunner=unittest.TextTestRunner(resultclass=IndentedFailures))
