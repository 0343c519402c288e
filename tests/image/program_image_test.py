"""The built programs read as files, with pefile.

The calculator: a 32-bit GUI executable with DEP and ASLR that imports only
what the dated list windows_imports.txt allows it on Windows 2000 and carries
exactly the window's template, the icon of res/flame.ico, its manifest and its
version block. The programs of the self-test kit: each imports only what the
list allows it on Windows XP SP3 and carries a manifest that asks what the
calculator's asks.

usage: program_image_test.py PROGRAM VERSION KIT_PROGRAMS IMPORTS_LIST ICON [unittest's own options]
"""

import os
import re
import struct
import sys
import unittest
import xml.etree.ElementTree as ElementTree

import pefile

CALCULATOR, PROJECT_VERSION, KIT_PROGRAMS, IMPORTS_LIST, ICON = sys.argv[1:6]

# Style bits, as the platform defines them.
WS_POPUP, WS_CHILD, WS_VISIBLE, WS_CAPTION = 0x80000000, 0x40000000, 0x10000000, 0x00C00000
WS_BORDER, WS_SYSMENU, WS_GROUP, WS_TABSTOP = 0x00800000, 0x00080000, 0x00020000, 0x00010000
DS_SETFONT, DS_MODALFRAME, DS_CENTER = 0x40, 0x80, 0x800
BS_PUSHBUTTON, BS_DEFPUSHBUTTON = 0, 1
ES_RIGHT, ES_AUTOHSCROLL, ES_NUMBER = 2, 0x80, 0x2000
SS_LEFT, SS_RIGHT = 0, 2
TBS_AUTOTICKS, TBS_TOP = 1, 4
WS_EX_TRANSPARENT = 0x20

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


def tick(x, y):
    """A tick mark of a slider's scale, at its place in the template's order."""
    return (-1, "STATIC", "|", STATIC_LABEL, 0, x, y, 8, 8)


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
    *[tick(x, 40) for x in (133, 191, 249, 107, 163, 219, 47)],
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
    *[tick(x, 89) for x in (64, 110, 155, 249, 87, 133, 179, 41)],
    (-1, "STATIC", "70", STATIC_LABEL, 0, 176, 80, 14, 9),
    (-1, "STATIC", "50", STATIC_LABEL, 0, 130, 80, 14, 9),
    (-1, "STATIC", "30", STATIC_LABEL, 0, 84, 80, 14, 9),
    (-1, "STATIC", "10", STATIC_LABEL, 0, 37, 80, 14, 9),
    (-1, "STATIC", "кг/ м.куб.", STATIC_LABEL, 0, 227, 120, 21, 21),
    (-1, "STATIC", "80", STATIC_LABEL, 0, 199, 80, 14, 9),
    (-1, "STATIC", "90", STATIC_LABEL, 0, 222, 80, 14, 9),
    *[tick(x, 89) for x in (202, 225)],
]

# What every manifest here asks of Windows, element by element: its place
# (each name in its namespace, as the loader reads it: a dpiAware in another
# namespace leaves the window scaled as a picture, blurred at 125 to 200 %),
# its attributes and its text. No elevation, Windows 7 to 11 declared, so that
# Windows tells the program its real version, DPI-aware; and nothing more: no
# dependency, so the classic controls stay.
V1, V2, V3 = (f"{{urn:schemas-microsoft-com:asm.v{n}}}" for n in (1, 2, 3))
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
WINDOWS_SETTINGS = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
ASSEMBLY = f"/{V1}assembly"
PRIVILEGES = f"{ASSEMBLY}/{V2}trustInfo/{V2}security/{V2}requestedPrivileges"
SUPPORTED = f"{ASSEMBLY}/{COMPATIBILITY}compatibility/{COMPATIBILITY}application"
SETTINGS = f"{ASSEMBLY}/{V3}application/{V3}windowsSettings"
WINDOWS_7_TO_11 = [
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # 10 and 11
]
REQUESTS = sorted([
    (ASSEMBLY, (("manifestVersion", "1.0"),), ""),
    (f"{ASSEMBLY}/{V2}trustInfo", (), ""),
    (f"{ASSEMBLY}/{V2}trustInfo/{V2}security", (), ""),
    (PRIVILEGES, (), ""),
    (f"{PRIVILEGES}/{V2}requestedExecutionLevel", (("level", "asInvoker"), ("uiAccess", "false")), ""),
    (f"{ASSEMBLY}/{COMPATIBILITY}compatibility", (), ""),
    (SUPPORTED, (), ""),
    *[(f"{SUPPORTED}/{COMPATIBILITY}supportedOS", (("Id", guid),), "") for guid in WINDOWS_7_TO_11],
    (f"{ASSEMBLY}/{V3}application", (), ""),
    (SETTINGS, (), ""),
    (f"{SETTINGS}/{WINDOWS_SETTINGS}dpiAware", (), "true"),
])

# The Windows versions an entry of the import list may name, oldest first.
WINDOWS_VERSIONS = ["2000", "XP", "XPSP1", "XPSP2", "XPSP3", "Vista", "7", "8", "10"]


def load(path):
    """The program as pefile reads it, headers, imports and resources."""
    try:
        return pefile.PE(path)
    except (OSError, pefile.PEFormatError) as error:
        raise AssertionError(f"{path}: {error}") from None


def imports(image):
    """Each imported DLL, in upper case, with the names of its functions ("#n" for an ordinal)."""
    return {dll.dll.decode("ascii").upper(): {f.name.decode("ascii") if f.name else f"#{f.ordinal}" for f in dll.imports}
            for dll in getattr(image, "DIRECTORY_ENTRY_IMPORT", [])}


def resources(image, resource_type):
    """Every resource of one type (a name of pefile.RESOURCE_TYPE) as (id, language, bytes)."""
    directory = getattr(image, "DIRECTORY_ENTRY_RESOURCE", None)
    kinds = [kind for kind in (directory.entries if directory else []) if kind.id == pefile.RESOURCE_TYPE[resource_type]]
    return [(entry.id, language.id, image.get_data(language.data.struct.OffsetToData, language.data.struct.Size))
            for kind in kinds for entry in kind.directory.entries for language in entry.directory.entries]


def subsystem_version(image):
    """The loader refuses a program made for a later subsystem version than its Windows."""
    return (image.OPTIONAL_HEADER.MajorSubsystemVersion, image.OPTIONAL_HEADER.MinorSubsystemVersion)


class Cursor:
    """Little-endian fields read one after another, as a dialog template lays them out."""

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


def manifest(image):
    """The one manifest's root; the loader reads the one of id 1."""
    manifests = resources(image, "RT_MANIFEST")
    if [entry[0] for entry in manifests] != [1]:
        raise AssertionError(f"{len(manifests)} manifests, ids {[entry[0] for entry in manifests]}")
    try:
        return ElementTree.fromstring(manifests[0][2])
    except ElementTree.ParseError as error:
        raise AssertionError(f"a manifest that does not parse: {error}") from None


def requests(root, path=""):
    """What a manifest asks of Windows: every element but the program's own name and
    description, as (its place, its attributes, its own text)."""
    path += "/" + root.tag
    found = []
    if not path.endswith(("assemblyIdentity", "description")):
        text = ((root.text or "") + "".join(child.tail or "" for child in root)).strip()
        found.append((path, tuple(sorted(root.attrib.items())), text))
    for child in root:
        found += requests(child, path)
    return sorted(found)


def allowed_imports():
    """The list of every function a shipped program may import, "DLL function oldest-Windows
    who note...", as {"DLL function": (oldest Windows, the calculator may import it too)},
    with each line it cannot read."""
    allowed, errors = {}, []
    with open(IMPORTS_LIST, encoding="utf-8") as file:
        for number, line in enumerate(file, 1):
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            dll, function, windows, who = (words + ["", "", "", ""])[:4]
            key = f"{dll} {function}"
            if windows not in WINDOWS_VERSIONS or who not in ("calculator", "kit") or dll != dll.upper() \
                    or key in allowed:
                errors.append(f"the import list's line {number}: {line.strip()}")
                continue
            allowed[key] = (WINDOWS_VERSIONS.index(windows), who == "calculator")
    if not allowed:
        errors.append("the import list has no entry")
    return allowed, errors


def is_four_part_version(version):
    """Four numbers from 0 to 65535: the only form of a version the loader takes."""
    parts = version.split(".")
    return len(parts) == 4 and all(re.fullmatch(r"[0-9]{1,5}", part) and int(part) <= 65535 for part in parts)


def disallowed(name, image, calculator, oldest_windows):
    """Each import of the program that the list does not allow it, with why: the calculator
    may import only the calculator's entries, and nothing may come later than the program's
    oldest Windows; and each line the list cannot be read by."""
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
            elif entry[0] > WINDOWS_VERSIONS.index(oldest_windows):
                errors.append(f"{imported}, which came with Windows {WINDOWS_VERSIONS[entry[0]]}, "
                              f"after Windows {oldest_windows}")
    if count < 10:
        errors.append(f"{name} imports {count} functions: not the program")
    return errors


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

    def test_imports_only_what_the_list_allows_on_windows_2000(self):
        self.assertEqual(disallowed("lpg-density.exe", self.image, True, "2000"), [])
        self.assertLessEqual(subsystem_version(self.image), (5, 0), "subsystem version")
        self.assertNotEqual(subsystem_version(self.image), (0, 0), "subsystem version")

    # Decoded field by field from the bytes the dialog manager reads: no
    # library reads a template, and windres's decompiled script changes its
    # statements with how the script was written.
    def test_dialog_template_is_the_windows_layout(self):
        dialogs = resources(self.image, "RT_DIALOG")
        self.assertEqual([entry[:2] for entry in dialogs], [(101, LANG_RUSSIAN_RUSSIA)], "dialog templates")

        # Each record is read whole before it is compared, so that a field
        # that differs names itself and the next record is read where it is.
        t = Cursor(dialogs[0][2])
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

    # The image is res/flame.ico's, which tools/make_icon.py --check holds to
    # its picture: one icon group, 102, of one 32 x 32 image of 16 colours,
    # fully opaque, as image 1; its picture is flame.txt's.
    def test_flame_icon_is_one_opaque_16_colour_image(self):
        with open(ICON, "rb") as file:
            icon = file.read()
        groups = resources(self.image, "RT_GROUP_ICON")
        self.assertEqual([entry[:2] for entry in groups], [(102, LANG_RUSSIAN_RUSSIA)], "icon groups")
        self.assertEqual(groups[0][2], icon[:6 + 12] + struct.pack("<H", 1), "the group: the icon's, image 1")
        width, height, colours, _, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", icon, 6)
        self.assertEqual((width, height, colours, planes, bits), (32, 32, 16, 1, 4), "the icon's one image")
        images = resources(self.image, "RT_ICON")
        self.assertEqual([entry[0] for entry in images], [1], "icon images by id")
        bmp = images[0][2]
        self.assertEqual(bmp, icon[offset:offset + size], "the image: the icon's")
        header = struct.unpack_from("<IiiHH", bmp)
        self.assertEqual(header, (40, 32, 64, 1, 4), "header size, width, colour bitmap and mask, planes, bits")
        palette, pixels = 40, 40 + 16 * 4  # behind the header, and behind the palette
        mask = pixels + 32 * 16
        self.assertEqual(len(bmp), mask + 32 * 4)
        self.assertEqual(bmp[mask:], bytes(32 * 4), "the mask: no transparent pixel")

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
        self.assertEqual([entry[1] for entry in resources(self.image, "RT_VERSION")], [LANG_RUSSIAN_RUSSIA],
                         "version blocks by language")
        self.assertEqual(self.image.VS_VERSIONINFO[0].Key, b"VS_VERSION_INFO")
        self.assertEqual(self.image.VS_VERSIONINFO[0].ValueLength, 52, "the fixed part's size")
        fixed = self.image.VS_FIXEDFILEINFO[0]
        self.assertEqual(fixed.Signature, 0xFEEF04BD)
        high, low = fixed.FileVersionMS, fixed.FileVersionLS
        self.assertEqual(f"{high >> 16}.{high & 0xFFFF}.{low >> 16}", PROJECT_VERSION, "the fixed file version")
        infos = {info.Key: info for entries in self.image.FileInfo for info in entries}
        tables = {table.LangID: table.entries for table in infos[b"StringFileInfo"].StringTable}
        self.assertEqual(list(tables), [b"041904B0"], "string tables: Russian, UTF-16")
        strings = {key.decode(): value.decode() for key, value in tables[b"041904B0"].items()}
        self.assertEqual({key: strings.get(key) for key in
                          ("FileDescription", "ProductName", "OriginalFilename", "FileVersion", "ProductVersion")},
                         {"FileDescription": TITLE, "ProductName": "lpg-density", "OriginalFilename": "lpg-density.exe",
                          "FileVersion": PROJECT_VERSION, "ProductVersion": PROJECT_VERSION})
        self.assertEqual([var.entry.get(b"Translation") for var in infos[b"VarFileInfo"].Var], ["0x0419 0x04b0"],
                         "the translation: Russian, UTF-16")



class Manifest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = manifest(load(CALCULATOR))

    def test_declares_dpi_awareness_and_the_supported_windows(self):
        self.assertEqual(requests(self.root), REQUESTS)

    # The program's own identity, which the loader checks before the program
    # starts: a malformed one, a three-part version among them, ends in "the
    # side-by-side configuration is incorrect".
    def test_names_the_program_with_the_projects_version_in_four_parts(self):
        parts = PROJECT_VERSION.split(".")
        version = ".".join(parts + ["0"] * (4 - len(parts)))
        identities = [element.attrib for element in self.root if element.tag == f"{V1}assemblyIdentity"]
        self.assertEqual(identities, [{"type": "win32", "name": "lpg-density", "version": version,
                                       "processorArchitecture": "x86"}], "assemblyIdentity")
        self.assertTrue(is_four_part_version(version), f"the project's version {PROJECT_VERSION}")


# The calculator's entries are all in Windows 2000, the kit's in Windows XP
# SP3; the list holds nothing later.
class ImportList(unittest.TestCase):
    def test_dates_every_entry_within_its_programs_windows(self):
        allowed, errors = allowed_imports()
        self.assertEqual(errors, [], "lines of the import list")
        late = sorted(f"{key} ({WINDOWS_VERSIONS[oldest]})" for key, (oldest, calculator) in allowed.items()
                      if oldest > WINDOWS_VERSIONS.index("2000" if calculator else "XPSP3"))
        self.assertEqual(late, [], "entries later than their program's Windows")


class KitPrograms(unittest.TestCase):
    def setUp(self):
        with open(KIT_PROGRAMS, encoding="utf-8") as file:
            self.paths = [line.strip() for line in file if line.strip()]
        self.assertGreaterEqual(len(self.paths), 2, f"{KIT_PROGRAMS} names the kit's programs as built: "
                                "the runner and the tests")
        self.assertIn("kit_runner.exe", self.paths[0], "the runner first")

    def test_import_only_what_the_list_allows_on_windows_xp(self):
        for path in self.paths:
            name = os.path.basename(path)
            with self.subTest(program=name):
                program = load(path)
                self.assertEqual((program.FILE_HEADER.Machine, program.OPTIONAL_HEADER.Magic), (0x014C, 0x010B),
                                 "i386, PE32")
                self.assertEqual(disallowed(name, program, False, "XPSP3"), [])
                self.assertLessEqual(subsystem_version(program), (5, 1), "subsystem version")

    # Every program of the kit runs as the calculator does: no elevation, none
    # of its writes virtualised, the same Windows versions declared (so
    # Windows tells each its real version), DPI-aware, and the classic
    # controls.
    def test_ask_windows_what_the_calculator_asks(self):
        wanted = requests(manifest(load(CALCULATOR)))
        for path in self.paths:
            name = os.path.basename(path)
            with self.subTest(program=name):
                self.assertEqual(requests(manifest(load(path))), wanted, "what its manifest asks of the calculator's")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[6:])
