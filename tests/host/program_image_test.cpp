// The built program itself, read as a file: a 32-bit GUI executable that
// imports only what the dated list windows_imports.txt allows it on Windows
// 2000 and carries exactly the window's template and the flame icon. And the
// programs of the self-test kit: each imports only what the list allows it on
// Windows XP SP3 and carries a manifest like the calculator's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Style bits, as the platform defines them.
const uint32_t WS_POPUP = 0x80000000, WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000, WS_CAPTION = 0x00C00000,
               WS_BORDER = 0x00800000, WS_SYSMENU = 0x00080000, WS_GROUP = 0x00020000, WS_TABSTOP = 0x00010000;
const uint32_t DS_SETFONT = 0x40, DS_MODALFRAME = 0x80, DS_CENTER = 0x800;
const uint32_t BS_PUSHBUTTON = 0, BS_DEFPUSHBUTTON = 1;
const uint32_t ES_RIGHT = 2, ES_AUTOHSCROLL = 0x80, ES_NUMBER = 0x2000;
const uint32_t SS_LEFT = 0, SS_RIGHT = 2;
const uint32_t TBS_AUTOTICKS = 1, TBS_TOP = 4;
const uint32_t WS_EX_TRANSPARENT = 0x20;

const uint16_t RT_ICON = 3, RT_DIALOG = 5, RT_GROUP_ICON = 14, RT_VERSION = 16, RT_MANIFEST = 24;
const uint16_t LANG_RUSSIAN_RUSSIA = 0x0419;

struct Control {
    int32_t id;
    const char* windowClass;
    const char16_t* text;
    uint32_t style;  // besides WS_CHILD | WS_VISIBLE, which every control has
    uint32_t exStyle;
    int16_t x, y, cx, cy;
};

// The window as its users were promised it, control by control, checked
// against the compiled template in the built program. It is the acceptance
// record of the layout, not a second copy of the resource script: the script
// may be rewritten in any form (another editor, other macros, another
// compiler), and this table is what must still come out of it. An edit to
// the layout changes both on purpose.
const Control CONTROLS[] = {
    {1, "BUTTON", u"Расчитать", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 129, 145, 50, 14},
    {2, "BUTTON", u"Выход", WS_TABSTOP | BS_PUSHBUTTON, 0, 192, 145, 50, 14},
    {1000, "EDIT", u"", WS_BORDER | ES_RIGHT, 0, 197, 13, 26, 12},
    {1001, "EDIT", u"", WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL | ES_RIGHT, 0, 198, 65, 27, 12},
    {1002, "EDIT", u"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_RIGHT, 0, 168, 123, 53, 12},
    {-1, "STATIC", u"Температура:", WS_GROUP | SS_LEFT, 0, 141, 14, 51, 11},
    {-1, "STATIC", u"Cодержание БУТАНА  в смеси:", WS_GROUP | SS_LEFT, 0, 81, 67, 110, 10},
    {-1, "STATIC", u"Расчитанная плотность:", WS_GROUP | SS_RIGHT, 0, 101, 120, 58, 16},
    {-1, "STATIC", u"%", WS_GROUP | SS_LEFT, 0, 235, 67, 11, 12},
    {1028, "msctls_trackbar32", u"Slider1", WS_TABSTOP | TBS_AUTOTICKS | TBS_TOP, WS_EX_TRANSPARENT, 11, 46, 245, 19},
    {-1, "STATIC", u"-40", WS_GROUP | SS_LEFT, 0, 13, 31, 14, 9},
    {-1, "STATIC", u"40", WS_GROUP | SS_LEFT, 0, 245, 31, 14, 9},
    {-1, "STATIC", u"0", WS_GROUP | SS_LEFT, 0, 133, 31, 8, 8},
    {-1, "STATIC", u"|", WS_GROUP | SS_LEFT, 0, 19, 40, 8, 8},
    {-1, "STATIC", u"20", WS_GROUP | SS_LEFT, 0, 187, 31, 14, 9},
    {-1, "STATIC", u"-20", WS_GROUP | SS_LEFT, 0, 75, 31, 14, 9},
    {-1, "STATIC", u"|", WS_GROUP | SS_LEFT, 0, 75, 39, 8, 8},
    {-1, "STATIC", u"|", WS_GROUP | SS_LEFT, 0, 133, 40, 8, 8},
    {-1, "STATIC", u"|", WS_GROUP | SS_LEFT, 0, 191, 40, 8, 8},
    {-1, "STATIC", u"|", WS_GROUP | SS_LEFT, 0, 249, 40, 8, 8},
    {-1, "STATIC", u"|", WS_GROUP | SS_LEFT, 0, 107, 40, 8, 8},
    {-1, "STATIC", u"|", WS_GROUP | SS_LEFT, 0, 163, 40, 8, 8},
    {-1, "STATIC", u"|", WS_GROUP | SS_LEFT, 0, 219, 40, 8, 8},
    {-1, "STATIC", u"|", WS_GROUP | SS_LEFT, 0, 47, 40, 8, 8},
    {-1, "STATIC", u"30", WS_GROUP | SS_LEFT, 0, 219, 31, 14, 9},
    {-1, "STATIC", u"10", WS_GROUP | SS_LEFT, 0, 159, 31, 14, 9},
    {-1, "STATIC", u"-10", WS_GROUP | SS_LEFT, 0, 103, 31, 14, 9},
    {-1, "STATIC", u"-30", WS_GROUP | SS_LEFT, 0, 45, 31, 14, 9},
    {-1, "STATIC", u"град.", WS_GROUP | SS_LEFT, 0, 229, 14, 20, 11},
    {1029, "msctls_trackbar32", u"Slider1", WS_TABSTOP | TBS_AUTOTICKS | TBS_TOP, WS_EX_TRANSPARENT, 11, 95, 245, 19},
    {-1, "STATIC", u"0", WS_GROUP | SS_LEFT, 0, 17, 80, 14, 9},
    {-1, "STATIC", u"100", WS_GROUP | SS_LEFT, 0, 245, 80, 14, 9},
    {-1, "STATIC", u"40", WS_GROUP | SS_LEFT, 0, 106, 80, 8, 8},
    {-1, "STATIC", u"|", WS_GROUP | SS_LEFT, 0, 19, 89, 8, 8},
    {-1, "STATIC", u"60", WS_GROUP | SS_LEFT, 0, 153, 80, 14, 9},
    {-1, "STATIC", u"20", WS_GROUP | SS_LEFT, 0, 59, 80, 14, 9},
    {-1, "STATIC", u"|", WS_GROUP | SS_LEFT, 0, 64, 89, 8, 8},
    {-1, "STATIC", u"|", WS_GROUP | SS_LEFT, 0, 110, 89, 8, 8},
    {-1, "STATIC", u"|", WS_GROUP | SS_LEFT, 0, 155, 89, 8, 8},
    {-1, "STATIC", u"|", WS_GROUP | SS_LEFT, 0, 249, 89, 8, 8},
    {-1, "STATIC", u"|", WS_GROUP | SS_LEFT, 0, 87, 89, 8, 8},
    {-1, "STATIC", u"|", WS_GROUP | SS_LEFT, 0, 133, 89, 8, 8},
    {-1, "STATIC", u"|", WS_GROUP | SS_LEFT, 0, 179, 89, 8, 8},
    {-1, "STATIC", u"|", WS_GROUP | SS_LEFT, 0, 41, 89, 8, 8},
    {-1, "STATIC", u"70", WS_GROUP | SS_LEFT, 0, 176, 80, 14, 9},
    {-1, "STATIC", u"50", WS_GROUP | SS_LEFT, 0, 130, 80, 14, 9},
    {-1, "STATIC", u"30", WS_GROUP | SS_LEFT, 0, 84, 80, 14, 9},
    {-1, "STATIC", u"10", WS_GROUP | SS_LEFT, 0, 37, 80, 14, 9},
    {-1, "STATIC", u"кг/ м.куб.", WS_GROUP | SS_LEFT, 0, 227, 120, 21, 21},
    {-1, "STATIC", u"80", WS_GROUP | SS_LEFT, 0, 199, 80, 14, 9},
    {-1, "STATIC", u"90", WS_GROUP | SS_LEFT, 0, 222, 80, 14, 9},
    {-1, "STATIC", u"|", WS_GROUP | SS_LEFT, 0, 202, 89, 8, 8},
    {-1, "STATIC", u"|", WS_GROUP | SS_LEFT, 0, 225, 89, 8, 8},
};

class Reader {
   public:
    explicit Reader(const std::vector<uint8_t>& data, size_t offset = 0) : data_(data), pos_(offset) {}
    bool ok() const {
        return ok_;
    }
    size_t pos() const {
        return pos_;
    }
    void seek(size_t offset) {
        pos_ = offset;
    }
    void align4() {
        pos_ = (pos_ + 3) & ~size_t(3);
    }
    uint8_t u8() {
        return static_cast<uint8_t>(take(1));
    }
    uint16_t u16() {
        return static_cast<uint16_t>(take(2));
    }
    uint32_t u32() {
        return static_cast<uint32_t>(take(4));
    }
    int16_t i16() {
        return static_cast<int16_t>(u16());
    }
    std::u16string wstr() {
        std::u16string s;
        for (uint16_t ch = u16(); ok_ && ch; ch = u16())
            s += static_cast<char16_t>(ch);
        return s;
    }
    // A name or an ordinal, as dialog templates store classes, menus and texts.
    std::u16string nameOrOrdinal() {
        uint16_t first = u16();
        if (first == 0)
            return u"";
        if (first == 0xFFFF)
            return u"#" + Utf16(std::to_string(u16()));
        pos_ -= 2;
        return wstr();
    }
    static std::u16string Utf16(const std::string& ascii) {
        return std::u16string(ascii.begin(), ascii.end());
    }

   private:
    uint64_t take(size_t n) {
        if (pos_ + n > data_.size()) {
            ok_ = false;
            return 0;
        }
        uint64_t v = 0;
        for (size_t i = 0; i < n; i++)
            v |= uint64_t(data_[pos_ + i]) << (8 * i);
        pos_ += n;
        return v;
    }
    const std::vector<uint8_t>& data_;
    size_t pos_;
    bool ok_ = true;
};

struct Section {
    uint32_t va, size, raw;
};

struct Image {
    std::vector<uint8_t> data;
    uint16_t machine = 0, characteristics = 0, magic = 0, subsystem = 0, dllCharacteristics = 0;
    uint16_t subsystemMajor = 0, subsystemMinor = 0;
    uint32_t timestamp = 1;
    uint32_t importRva = 0, resourceRva = 0;
    std::vector<Section> sections;

    size_t Offset(uint32_t rva) const {
        for (const Section& s : sections)
            if (rva >= s.va && rva < s.va + s.size)
                return rva - s.va + s.raw;
        return data.size();
    }
};

bool Load(const char* path, Image* image) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    image->data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    Reader r(image->data, 0x3C);
    uint32_t pe = r.u32();
    r.seek(pe);
    if (r.u32() != 0x00004550)  // "PE\0\0"
        return false;
    image->machine = r.u16();
    uint16_t sectionCount = r.u16();
    image->timestamp = r.u32();
    r.u32();
    r.u32();
    uint16_t optionalSize = r.u16();
    image->characteristics = r.u16();
    size_t optional = r.pos();
    image->magic = r.u16();
    r.seek(optional + 48);
    image->subsystemMajor = r.u16();
    image->subsystemMinor = r.u16();
    r.seek(optional + 68);
    image->subsystem = r.u16();
    image->dllCharacteristics = r.u16();
    r.seek(optional + 96 + 8 * 1);
    image->importRva = r.u32();
    r.seek(optional + 96 + 8 * 2);
    image->resourceRva = r.u32();
    r.seek(optional + optionalSize);
    for (int i = 0; i < sectionCount; i++) {
        size_t at = r.pos();
        r.seek(at + 8);
        Section s;
        s.size = r.u32();
        s.va = r.u32();
        uint32_t rawSize = r.u32();
        s.raw = r.u32();
        s.size = std::max(s.size, rawSize);
        image->sections.push_back(s);
        r.seek(at + 40);
    }
    return r.ok();
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return std::toupper(ch); });
    return text;
}

// Each imported DLL, in upper case, with the names of its imported functions.
std::map<std::string, std::set<std::string>> Imports(const Image& image) {
    std::map<std::string, std::set<std::string>> imports;
    auto text = [&](size_t at) {
        std::string name;
        for (size_t p = at; p < image.data.size() && image.data[p]; p++)
            name += static_cast<char>(image.data[p]);
        return name;
    };
    Reader r(image.data, image.Offset(image.importRva));
    for (;;) {
        size_t at = r.pos();
        uint32_t lookup = r.u32();
        r.seek(at + 12);
        uint32_t name = r.u32();
        uint32_t addresses = r.u32();
        if (!r.ok() || (lookup == 0 && name == 0))
            break;
        std::string dll = Upper(text(image.Offset(name)));
        std::set<std::string>& functions = imports[dll];
        Reader thunks(image.data, image.Offset(lookup ? lookup : addresses));
        for (uint32_t thunk = thunks.u32(); thunks.ok() && thunk; thunk = thunks.u32()) {
            if (thunk & 0x80000000)
                functions.insert("#" + std::to_string(thunk & 0xFFFF));
            else
                functions.insert(text(image.Offset(thunk) + 2));
        }
    }
    return imports;
}

struct Resource {
    uint32_t id;
    uint16_t language;
    std::vector<uint8_t> bytes;
};

// Every resource of one type, with its id and language.
std::vector<Resource> Resources(const Image& image, uint16_t type) {
    std::vector<Resource> found;
    size_t root = image.Offset(image.resourceRva);
    auto entries = [&](size_t directory) {
        std::vector<std::pair<uint32_t, uint32_t>> list;
        Reader r(image.data, directory + 12);
        int count = r.u16() + r.u16();
        for (int i = 0; i < count && r.ok(); i++) {
            uint32_t name = r.u32();
            uint32_t target = r.u32();
            list.push_back({name, target});
        }
        return list;
    };
    for (auto typeEntry : entries(root)) {
        if (typeEntry.first != type)
            continue;
        for (auto idEntry : entries(root + (typeEntry.second & 0x7FFFFFFF))) {
            for (auto langEntry : entries(root + (idEntry.second & 0x7FFFFFFF))) {
                Reader leaf(image.data, root + langEntry.second);
                uint32_t rva = leaf.u32();
                uint32_t size = leaf.u32();
                size_t at = image.Offset(rva);
                if (!leaf.ok() || at + size > image.data.size())
                    continue;
                found.push_back({idEntry.first, static_cast<uint16_t>(langEntry.first),
                                 std::vector<uint8_t>(image.data.begin() + at, image.data.begin() + at + size)});
            }
        }
    }
    return found;
}

// Window class names are case-insensitive, and the resource compiler stores
// them in upper case; the predefined classes go in as ordinals.
std::u16string ClassName(const std::u16string& stored) {
    if (stored == u"#128")
        return u"BUTTON";
    if (stored == u"#129")
        return u"EDIT";
    if (stored == u"#130")
        return u"STATIC";
    std::u16string upper = stored;
    for (char16_t& ch : upper)
        if (ch >= u'a' && ch <= u'z')
            ch = static_cast<char16_t>(ch - u'a' + u'A');
    return upper;
}

class ProgramImage : public testing::Test {
   protected:
    void SetUp() override {
        const char* path = std::getenv("LPG_EXE");
        ASSERT_TRUE(path != nullptr) << "LPG_EXE names the built program";
        ASSERT_TRUE(Load(path, &image)) << path;
    }
    Image image;
};

TEST_F(ProgramImage, IsA32BitWindowsGuiProgramWithDepAndAslr) {
    EXPECT_EQ(image.machine, 0x014C);             // i386
    EXPECT_EQ(image.magic, 0x010B);               // PE32
    EXPECT_TRUE(image.characteristics & 0x0002);  // executable
    EXPECT_EQ(image.subsystem, 2);                // Windows GUI
    EXPECT_TRUE(image.dllCharacteristics & 0x0040) << "ASLR";
    EXPECT_TRUE(image.dllCharacteristics & 0x0100) << "DEP";
    EXPECT_EQ(image.timestamp, 0u) << "a build time in the header makes every build differ";
}

// The window's own DLLs; whatever else it imports is on the list of
// ImportsOnlyWhatTheListAllowsOnWindows2000.
TEST_F(ProgramImage, ImportsTheWindowsDlls) {
    auto imports = Imports(image);
    EXPECT_TRUE(imports.count("USER32.DLL"));
    EXPECT_TRUE(imports.count("COMCTL32.DLL"));
}

// The 32-bit time functions stop in January 2038.
TEST_F(ProgramImage, ReadsTheClockWithSixtyFourBitTime) {
    const std::set<std::string> thirtyTwoBit = {"time",      "_time32",     "localtime",   "_localtime32",
                                                "gmtime",    "_gmtime32",   "mktime",      "_mktime32",
                                                "_mkgmtime", "_mkgmtime32", "ctime",       "_ctime32",
                                                "difftime",  "_difftime32", "localtime_s", "_localtime32_s"};
    auto imports = Imports(image);
    for (const auto& dll : imports)
        for (const std::string& function : dll.second)
            EXPECT_FALSE(thirtyTwoBit.count(function)) << dll.first << " " << function;
    EXPECT_TRUE(imports["MSVCRT.DLL"].count("_localtime64"));
}

// Narrow-character window functions would show the texts through the
// system's code page for programs that are not Unicode.
TEST_F(ProgramImage, UsesOnlyWideCharacterWindowFunctions) {
    auto imports = Imports(image);
    for (const std::string& function : imports["USER32.DLL"]) {
        bool narrow = function.size() > 1 && function.back() == 'A' && std::islower(function[function.size() - 2]);
        EXPECT_FALSE(narrow) << function;
    }
    EXPECT_TRUE(imports["USER32.DLL"].count("CreateDialogParamW"));
    EXPECT_TRUE(imports["USER32.DLL"].count("MessageBoxW"));
}

TEST_F(ProgramImage, DialogTemplateIsTheWindowsLayout) {
    std::vector<Resource> dialogs = Resources(image, RT_DIALOG);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].id, 101u);
    EXPECT_EQ(dialogs[0].language, LANG_RUSSIAN_RUSSIA);

    Reader r(dialogs[0].bytes);
    EXPECT_EQ(r.u16(), 1);  // extended template, version 1
    EXPECT_EQ(r.u16(), 0xFFFF);
    EXPECT_EQ(r.u32(), 0u);  // help id
    EXPECT_EQ(r.u32(), 0u);  // extended style
    uint32_t style = r.u32();
    EXPECT_EQ(style, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT);
    EXPECT_EQ(style, 0x90C808C0u);
    uint16_t count = r.u16();
    ASSERT_EQ(count, std::size(CONTROLS));
    EXPECT_EQ(r.i16(), 0);
    EXPECT_EQ(r.i16(), 0);
    EXPECT_EQ(r.i16(), 267);
    EXPECT_EQ(r.i16(), 174);
    EXPECT_EQ(r.nameOrOrdinal(), u"");  // no menu
    EXPECT_EQ(r.nameOrOrdinal(), u"");  // the dialog manager's class
    EXPECT_EQ(r.wstr(), u"Расчёт плотности смеси ПРОПАН-БУТАН");
    EXPECT_EQ(r.u16(), 8);  // points
    EXPECT_EQ(r.u16(), 0);  // weight
    EXPECT_EQ(r.u8(), 0);   // not italic
    EXPECT_EQ(r.u8(), 1);   // character set
    EXPECT_EQ(r.wstr(), u"MS Shell Dlg");

    for (size_t i = 0; i < count; i++) {
        const Control& want = CONTROLS[i];
        SCOPED_TRACE(testing::Message() << "control " << i + 1);
        r.align4();
        EXPECT_EQ(r.u32(), 0u);  // help id
        EXPECT_EQ(r.u32(), want.exStyle);
        EXPECT_EQ(r.u32(), WS_CHILD | WS_VISIBLE | want.style);
        EXPECT_EQ(r.i16(), want.x);
        EXPECT_EQ(r.i16(), want.y);
        EXPECT_EQ(r.i16(), want.cx);
        EXPECT_EQ(r.i16(), want.cy);
        EXPECT_EQ(static_cast<int32_t>(r.u32()), want.id);
        EXPECT_EQ(ClassName(r.nameOrOrdinal()), ClassName(Reader::Utf16(want.windowClass)));
        EXPECT_EQ(r.nameOrOrdinal(), want.text);
        EXPECT_EQ(r.u16(), 0);  // no creation data
        ASSERT_TRUE(r.ok());
    }
}

TEST_F(ProgramImage, FlameIconIsOneOpaque16ColourImage) {
    std::vector<Resource> groups = Resources(image, RT_GROUP_ICON);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].id, 102u);
    EXPECT_EQ(groups[0].language, LANG_RUSSIAN_RUSSIA);
    Reader g(groups[0].bytes);
    EXPECT_EQ(g.u16(), 0);
    EXPECT_EQ(g.u16(), 1);  // icons
    ASSERT_EQ(g.u16(), 1);  // one image
    EXPECT_EQ(g.u8(), 32);
    EXPECT_EQ(g.u8(), 32);
    EXPECT_EQ(g.u8(), 16);  // colours
    g.u8();
    EXPECT_EQ(g.u16(), 1);  // planes
    EXPECT_EQ(g.u16(), 4);  // bits a pixel
    g.u32();
    EXPECT_EQ(g.u16(), 1);  // the image's id

    std::vector<Resource> images = Resources(image, RT_ICON);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].id, 1u);
    const std::vector<uint8_t>& bmp = images[0].bytes;
    Reader h(bmp);
    ASSERT_EQ(h.u32(), 40u);
    EXPECT_EQ(h.u32(), 32u);
    EXPECT_EQ(h.u32(), 64u);  // colour bitmap and mask
    EXPECT_EQ(h.u16(), 1);
    ASSERT_EQ(h.u16(), 4);
    const size_t palette = 40, pixels = palette + 16 * 4, mask = pixels + 32 * 16;
    ASSERT_EQ(bmp.size(), mask + 32 * 4);
    EXPECT_TRUE(std::all_of(bmp.begin() + mask, bmp.end(), [](uint8_t b) { return b == 0; })) << "fully opaque";

    auto colour = [&](int x, int y) {  // top-down coordinates; rows are stored bottom up
        uint8_t packed = bmp[pixels + (31 - y) * 16 + x / 2];
        int index = x % 2 ? packed & 0x0F : packed >> 4;
        const uint8_t* q = &bmp[palette + 4 * index];
        return std::vector<int>{q[2], q[1], q[0]};  // red, green, blue
    };
    const std::vector<int> yellow = {255, 255, 0}, red = {255, 0, 0};
    EXPECT_EQ(colour(0, 0), yellow);
    EXPECT_EQ(colour(31, 31), yellow);
    int redPixels = 0;
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++)
            redPixels += colour(x, y) == red;
    EXPECT_GT(redPixels, 150);
}

std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Elements of an XML text with their attributes and text, each element in
// its namespace as the loader resolves it: from the xmlns and xmlns:prefix
// declarations on it and on its ancestors. An attribute without a prefix is
// in no namespace and keeps its plain name. Enough for a manifest.
struct Element {
    std::string ns, name;  // the namespace and the local name
    std::map<std::string, std::string> attributes;
    std::string text;
    int parent = -1;
};

std::vector<Element> ParseXml(const std::string& xml, bool* ok) {
    std::vector<Element> elements;
    std::vector<size_t> open;
    std::vector<std::string> openNames;  // as written, to match the end tags
    // Prefix to namespace, "" for the default one, for each open element.
    std::vector<std::map<std::string, std::string>> scopes = {{{"xml", "http://www.w3.org/XML/1998/namespace"}}};
    *ok = true;
    auto split = [](const std::string& qualified) {
        size_t colon = qualified.find(':');
        return colon == std::string::npos ? std::make_pair(std::string(), qualified)
                                          : std::make_pair(qualified.substr(0, colon), qualified.substr(colon + 1));
    };
    size_t p = 0;
    while (p < xml.size()) {
        size_t lt = xml.find('<', p);
        if (lt == std::string::npos)
            break;
        if (!open.empty())
            elements[open.back()].text += xml.substr(p, lt - p);
        size_t gt = xml.find('>', lt);
        if (gt == std::string::npos) {
            *ok = false;
            break;
        }
        std::string tag = xml.substr(lt + 1, gt - lt - 1);
        p = gt + 1;
        if (tag.empty() || tag[0] == '?' || tag[0] == '!')
            continue;
        if (tag[0] == '/') {
            if (openNames.empty() || openNames.back() != Trimmed(tag.substr(1)))
                *ok = false;
            if (!open.empty()) {
                open.pop_back();
                openNames.pop_back();
                scopes.pop_back();
            }
            continue;
        }
        bool selfClosing = tag.back() == '/';
        if (selfClosing)
            tag.pop_back();
        size_t q = tag.find_first_of(" \t\r\n");
        std::string qualified = tag.substr(0, q);
        std::vector<std::pair<std::string, std::string>> written;
        while (q != std::string::npos && q < tag.size()) {
            size_t start = tag.find_first_not_of(" \t\r\n", q);
            if (start == std::string::npos)
                break;
            size_t eq = tag.find('=', start);
            size_t quote = eq == std::string::npos ? eq : tag.find_first_of("\"'", eq);
            size_t end = quote == std::string::npos ? quote : tag.find(tag[quote], quote + 1);
            if (end == std::string::npos) {
                *ok = false;
                break;
            }
            written.push_back({Trimmed(tag.substr(start, eq - start)), tag.substr(quote + 1, end - quote - 1)});
            q = end + 1;
        }
        std::map<std::string, std::string> scope = scopes.back();
        for (const auto& attribute : written) {
            if (attribute.first == "xmlns")
                scope[""] = attribute.second;
            else if (attribute.first.compare(0, 6, "xmlns:") == 0)
                scope[attribute.first.substr(6)] = attribute.second;
        }
        auto resolve = [&](const std::string& prefix) {
            if (!scope.count(prefix)) {
                if (!prefix.empty())
                    *ok = false;  // a prefix nobody declared
                return std::string();
            }
            return scope.at(prefix);
        };
        Element element;
        auto name = split(qualified);
        element.ns = resolve(name.first);
        element.name = name.second;
        for (const auto& attribute : written) {
            if (attribute.first == "xmlns" || attribute.first.compare(0, 6, "xmlns:") == 0)
                continue;
            auto key = split(attribute.first);
            std::string resolved = key.first.empty() ? key.second : "{" + resolve(key.first) + "}" + key.second;
            if (!element.attributes.emplace(resolved, attribute.second).second)
                *ok = false;  // the same attribute twice
        }
        element.parent = open.empty() ? -1 : static_cast<int>(open.back());
        elements.push_back(element);
        if (!selfClosing) {
            open.push_back(elements.size() - 1);
            openNames.push_back(qualified);
            scopes.push_back(scope);
        }
    }
    if (!open.empty())
        *ok = false;
    return elements;
}

const std::string ASM_V1 = "urn:schemas-microsoft-com:asm.v1", ASM_V2 = "urn:schemas-microsoft-com:asm.v2",
                  ASM_V3 = "urn:schemas-microsoft-com:asm.v3",
                  COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1",
                  WINDOWS_SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings";

std::string In(const std::string& ns, const std::string& name) {
    return "/{" + ns + "}" + name;
}

// Where an element stands: its ancestors' and its own {namespace}name.
std::string Path(const std::vector<Element>& elements, size_t i) {
    std::string path;
    for (int at = static_cast<int>(i); at >= 0; at = elements[at].parent)
        path = In(elements[at].ns, elements[at].name) + path;
    return path;
}

class Manifest : public ProgramImage {
   protected:
    void SetUp() override {
        ProgramImage::SetUp();
        if (HasFatalFailure())
            return;
        std::vector<Resource> manifests = Resources(image, RT_MANIFEST);
        ASSERT_EQ(manifests.size(), 1u);
        EXPECT_EQ(manifests[0].id, 1u);  // the one the loader reads for a program
        xml.assign(manifests[0].bytes.begin(), manifests[0].bytes.end());
        bool ok;
        elements = ParseXml(xml, &ok);
        ASSERT_TRUE(ok) << xml;
        ASSERT_FALSE(elements.empty());
    }
    // Every element at a place, in the manifest's order.
    std::vector<const Element*> At(const std::string& path) const {
        std::vector<const Element*> found;
        for (size_t i = 0; i < elements.size(); i++)
            if (Path(elements, i) == path)
                found.push_back(&elements[i]);
        return found;
    }
    std::string xml;
    std::vector<Element> elements;
};

// The loader reads each element only in its own namespace and ignores it
// elsewhere: a dpiAware in another one leaves the window scaled as a picture,
// blurred at 125 to 200 %. Nothing more than these: no dependency, so the
// classic controls stay.
TEST_F(Manifest, DeclaresDpiAwarenessAndTheSupportedWindows) {
    // trustInfo is read in either of two namespaces; its children follow it.
    std::string trust = ASM_V3;
    for (const Element& e : elements)
        if (e.name == "trustInfo")
            trust = e.ns;
    EXPECT_TRUE(trust == ASM_V2 || trust == ASM_V3) << trust;
    const std::string assembly = In(ASM_V1, "assembly");
    const std::string privileges =
        assembly + In(trust, "trustInfo") + In(trust, "security") + In(trust, "requestedPrivileges");
    const std::string compatibility = assembly + In(COMPATIBILITY, "compatibility") + In(COMPATIBILITY, "application");
    const std::string settings = assembly + In(ASM_V3, "application") + In(ASM_V3, "windowsSettings");
    const std::map<std::string, int> expected = {
        {assembly, 1},
        {assembly + In(ASM_V1, "assemblyIdentity"), 1},
        {assembly + In(ASM_V1, "description"), 1},
        {assembly + In(trust, "trustInfo"), 1},
        {assembly + In(trust, "trustInfo") + In(trust, "security"), 1},
        {privileges, 1},
        {privileges + In(trust, "requestedExecutionLevel"), 1},
        {assembly + In(COMPATIBILITY, "compatibility"), 1},
        {compatibility, 1},
        {compatibility + In(COMPATIBILITY, "supportedOS"), 4},
        {assembly + In(ASM_V3, "application"), 1},
        {settings, 1},
        {settings + In(WINDOWS_SETTINGS_2005, "dpiAware"), 1},
    };
    std::map<std::string, int> found;
    for (size_t i = 0; i < elements.size(); i++)
        found[Path(elements, i)]++;
    for (const auto& want : expected)
        EXPECT_EQ(found[want.first], want.second) << "elements at " << want.first;
    for (const auto& have : found)
        EXPECT_TRUE(expected.count(have.first)) << "an element the loader would not read as meant: " << have.first;
    EXPECT_EQ(elements[0].attributes["manifestVersion"], "1.0");

    std::set<std::string> supported;
    for (const Element* e : At(compatibility + In(COMPATIBILITY, "supportedOS")))
        supported.insert(e->attributes.at("Id"));
    const std::set<std::string> windows7To11 = {
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10 and 11
    };
    EXPECT_EQ(supported, windows7To11);
    for (const Element* e : At(privileges + In(trust, "requestedExecutionLevel")))
        EXPECT_EQ(e->attributes, (std::map<std::string, std::string>{{"level", "asInvoker"}, {"uiAccess", "false"}}));
    for (const Element* e : At(settings + In(WINDOWS_SETTINGS_2005, "dpiAware")))
        EXPECT_EQ(Trimmed(e->text), "true");
}

// Four numbers from 0 to 65535: the only form of a version the loader takes.
bool IsFourPartVersion(const std::string& version) {
    size_t start = 0;
    for (int part = 0; part < 4; part++) {
        size_t end = part < 3 ? version.find('.', start) : version.size();
        if (end == std::string::npos || end == start || end - start > 5 ||
            version.find_first_not_of("0123456789", start) < end ||
            std::stoul(version.substr(start, end - start)) > 65535)
            return false;
        start = end + 1;
    }
    return true;
}

// The program's own identity, which the loader checks before the program
// starts: a malformed one, a three-part version among them, ends in "the
// side-by-side configuration is incorrect".
TEST_F(Manifest, NamesTheProgramWithTheProjectsVersionInFourParts) {
    const char* project = std::getenv("LPG_VERSION");
    ASSERT_TRUE(project != nullptr) << "LPG_VERSION is the project's version";
    std::string version = project;
    for (size_t parts = std::count(version.begin(), version.end(), '.') + 1; parts < 4; parts++)
        version += ".0";
    std::vector<const Element*> identities = At(In(ASM_V1, "assembly") + In(ASM_V1, "assemblyIdentity"));
    ASSERT_EQ(identities.size(), 1u) << xml;
    const std::map<std::string, std::string>& identity = identities[0]->attributes;
    EXPECT_EQ(identity,
              (std::map<std::string, std::string>{
                  {"type", "win32"}, {"name", "lpg-density"}, {"version", version}, {"processorArchitecture", "x86"}}));
    ASSERT_TRUE(identity.count("version"));
    EXPECT_TRUE(IsFourPartVersion(identity.at("version"))) << identity.at("version");
    EXPECT_TRUE(IsFourPartVersion(version)) << "the project's version " << project;
}

// A version block: its key, its value (text in UTF-16 or bytes) and its children.
struct VersionBlock {
    std::u16string key;
    std::vector<uint8_t> value;
    std::vector<VersionBlock> children;
};

VersionBlock ReadVersionBlock(Reader& r) {
    VersionBlock block;
    size_t start = r.pos();
    uint16_t length = r.u16();
    uint16_t valueLength = r.u16();
    uint16_t type = r.u16();
    block.key = r.wstr();
    r.align4();
    size_t valueBytes = type == 1 ? valueLength * 2u : valueLength;
    for (size_t i = 0; i < valueBytes && r.ok(); i++)
        block.value.push_back(r.u8());
    r.align4();
    while (r.ok() && r.pos() < start + length) {
        size_t before = r.pos();
        block.children.push_back(ReadVersionBlock(r));
        if (r.pos() <= before)
            break;
        r.align4();
    }
    r.seek(start + length);
    return block;
}

std::u16string TextValue(const std::vector<uint8_t>& value) {
    std::u16string text;
    for (size_t i = 0; i + 1 < value.size(); i += 2)
        text += static_cast<char16_t>(value[i] | value[i + 1] << 8);
    while (!text.empty() && text.back() == u'\0')
        text.pop_back();
    return text;
}

TEST_F(ProgramImage, VersionResourceDescribesTheProgramInRussian) {
    std::vector<Resource> versions = Resources(image, RT_VERSION);
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0].language, LANG_RUSSIAN_RUSSIA);
    Reader r(versions[0].bytes);
    VersionBlock root = ReadVersionBlock(r);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(root.key, u"VS_VERSION_INFO");
    ASSERT_EQ(root.value.size(), 52u);
    Reader fixed(root.value);
    EXPECT_EQ(fixed.u32(), 0xFEEF04BDu);
    fixed.u32();
    uint32_t high = fixed.u32(), low = fixed.u32();
    const char* version = std::getenv("LPG_VERSION");
    ASSERT_TRUE(version != nullptr);
    std::string fileVersion =
        std::to_string(high >> 16) + "." + std::to_string(high & 0xFFFF) + "." + std::to_string(low >> 16);
    EXPECT_EQ(fileVersion, version);

    std::map<std::u16string, std::u16string> strings;
    std::vector<uint8_t> translation;
    for (const VersionBlock& info : root.children) {
        if (info.key == u"StringFileInfo") {
            ASSERT_EQ(info.children.size(), 1u);
            EXPECT_EQ(info.children[0].key, u"041904B0");  // Russian, UTF-16
            for (const VersionBlock& entry : info.children[0].children)
                strings[entry.key] = TextValue(entry.value);
        }
        if (info.key == u"VarFileInfo" && !info.children.empty())
            translation = info.children[0].value;
    }
    EXPECT_EQ(strings[u"FileDescription"], u"Расчёт плотности смеси ПРОПАН-БУТАН");
    EXPECT_EQ(strings[u"ProductName"], u"lpg-density");
    EXPECT_EQ(strings[u"OriginalFilename"], u"lpg-density.exe");
    EXPECT_EQ(strings[u"FileVersion"], Reader::Utf16(version));
    EXPECT_EQ(strings[u"ProductVersion"], Reader::Utf16(version));
    EXPECT_EQ(translation, (std::vector<uint8_t>{0x19, 0x04, 0xB0, 0x04}));
}

// The Windows versions an entry of the import list may name, oldest first.
const char* const WINDOWS_VERSIONS[] = {"2000", "XP", "XPSP1", "XPSP2", "XPSP3", "Vista", "7", "8", "10"};
const int WINDOWS_2000 = 0, WINDOWS_XP_SP3 = 4;

struct Allowed {
    int oldestWindows;  // an index into WINDOWS_VERSIONS
    bool calculator;    // the calculator may import it too, not only the kit
};

// The list of every function a shipped program may import, from the file
// LPG_IMPORTS_LIST: "DLL function oldest-Windows who note...". Each line it
// cannot read goes into *errors.
std::map<std::string, Allowed> AllowedImports(std::vector<std::string>* errors) {
    std::map<std::string, Allowed> allowed;
    const char* path = std::getenv("LPG_IMPORTS_LIST");
    std::ifstream file(path ? path : "");
    if (!file)
        errors->push_back("LPG_IMPORTS_LIST names no readable file");
    int number = 0;
    for (std::string line; std::getline(file, line);) {
        number++;
        if (Trimmed(line).empty() || Trimmed(line)[0] == '#')
            continue;
        std::istringstream words(line);
        std::string dll, function, windows, who;
        words >> dll >> function >> windows >> who;
        const char* const* version = std::find(std::begin(WINDOWS_VERSIONS), std::end(WINDOWS_VERSIONS), windows);
        std::string key = dll + " " + function;
        if (version == std::end(WINDOWS_VERSIONS) || (who != "calculator" && who != "kit") || dll != Upper(dll) ||
            allowed.count(key)) {
            errors->push_back("line " + std::to_string(number) + ": " + line);
            continue;
        }
        allowed[key] = {static_cast<int>(version - std::begin(WINDOWS_VERSIONS)), who == "calculator"};
    }
    if (allowed.empty())
        errors->push_back("no entry");
    return allowed;
}

// Each import of the program that the list does not allow it, with why: the
// calculator may import only the calculator's entries, and nothing may come
// later than the program's oldest Windows.
std::vector<std::string> Disallowed(const std::string& program,
                                    const Image& image,
                                    bool calculator,
                                    int oldestWindows) {
    std::vector<std::string> errors;
    std::map<std::string, Allowed> allowed = AllowedImports(&errors);
    size_t count = 0;
    for (const auto& dll : Imports(image)) {
        for (const std::string& function : dll.second) {
            count++;
            std::string import = program + " imports " + dll.first + " " + function;
            auto entry = allowed.find(dll.first + " " + function);
            if (entry == allowed.end())
                errors.push_back(import + ", which is not on the list");
            else if (calculator && !entry->second.calculator)
                errors.push_back(import + ", which the list allows only the kit");
            else if (entry->second.oldestWindows > oldestWindows)
                errors.push_back(import + ", which came with Windows " + WINDOWS_VERSIONS[entry->second.oldestWindows] +
                                 ", after Windows " + WINDOWS_VERSIONS[oldestWindows]);
        }
    }
    if (count < 10)
        errors.push_back(program + " imports " + std::to_string(count) + " functions: not the program");
    return errors;
}

// The calculator's entries are all in Windows 2000, the kit's in Windows XP
// SP3; the list holds nothing later.
TEST(ImportList, DatesEveryEntryWithinItsProgramsWindows) {
    std::vector<std::string> errors;
    std::map<std::string, Allowed> allowed = AllowedImports(&errors);
    EXPECT_EQ(errors, std::vector<std::string>());
    for (const auto& entry : allowed) {
        int limit = entry.second.calculator ? WINDOWS_2000 : WINDOWS_XP_SP3;
        EXPECT_LE(entry.second.oldestWindows, limit) << entry.first;
    }
}

// The loader refuses a program made for a later subsystem version than its
// Windows, 5.0 being Windows 2000 and 5.1 Windows XP.
uint32_t SubsystemVersion(const Image& image) {
    return image.subsystemMajor << 16 | image.subsystemMinor;
}

TEST_F(ProgramImage, ImportsOnlyWhatTheListAllowsOnWindows2000) {
    EXPECT_EQ(Disallowed("lpg-density.exe", image, true, WINDOWS_2000), std::vector<std::string>());
    EXPECT_LE(SubsystemVersion(image), 5u << 16) << image.subsystemMajor << "." << image.subsystemMinor;
    EXPECT_FALSE(image.subsystemMajor == 0 && image.subsystemMinor == 0);
}

// The kit's programs as built, named one a line in the file LPG_KIT_PROGRAMS.
std::vector<std::string> KitPrograms() {
    std::vector<std::string> paths;
    const char* list = std::getenv("LPG_KIT_PROGRAMS");
    std::ifstream file(list ? list : "");
    for (std::string line; std::getline(file, line);)
        if (!Trimmed(line).empty())
            paths.push_back(Trimmed(line));
    return paths;
}

TEST(KitPrograms, ImportOnlyWhatTheListAllowsOnWindowsXp) {
    std::vector<std::string> paths = KitPrograms();
    ASSERT_GE(paths.size(), 2u) << "LPG_KIT_PROGRAMS names the kit's programs as built: the runner and the tests";
    EXPECT_NE(paths[0].find("kit_runner.exe"), std::string::npos) << paths[0];
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        Image program;
        ASSERT_TRUE(Load(path.c_str(), &program));
        EXPECT_EQ(program.machine, 0x014C);
        EXPECT_EQ(program.magic, 0x010B);
        std::string name = path.substr(path.find_last_of("/\\") + 1);
        EXPECT_EQ(Disallowed(name, program, false, WINDOWS_XP_SP3), std::vector<std::string>());
        EXPECT_LE(SubsystemVersion(program), 5u << 16 | 1) << program.subsystemMajor << "." << program.subsystemMinor;
    }
}

// What a manifest asks of Windows: every element but the program's own name
// and description, each with its place, its attributes and its text.
std::multiset<std::string> Requests(const Image& image, std::string* why) {
    std::vector<Resource> manifests = Resources(image, RT_MANIFEST);
    if (manifests.size() != 1 || manifests[0].id != 1) {
        *why = std::to_string(manifests.size()) + " manifests, the first one's id " +
               (manifests.empty() ? "none" : std::to_string(manifests[0].id));
        return {};
    }
    bool ok;
    std::vector<Element> elements = ParseXml(std::string(manifests[0].bytes.begin(), manifests[0].bytes.end()), &ok);
    if (!ok)
        *why = "a manifest that does not parse";
    std::multiset<std::string> requests;
    for (size_t i = 0; i < elements.size(); i++) {
        if (elements[i].name == "assemblyIdentity" || elements[i].name == "description")
            continue;
        std::string request = Path(elements, i);
        for (const auto& attribute : elements[i].attributes)
            request += " " + attribute.first + "=" + attribute.second;
        requests.insert(request + " " + Trimmed(elements[i].text));
    }
    return requests;
}

// Every program of the kit runs as the calculator does: no elevation, none of
// its writes virtualised, the same Windows versions declared (so Windows
// tells each its real version), DPI-aware, and the classic controls.
TEST(KitPrograms, AskWindowsWhatTheCalculatorAsks) {
    const char* calculator = std::getenv("LPG_EXE");
    ASSERT_TRUE(calculator != nullptr) << "LPG_EXE names the built program";
    Image program;
    ASSERT_TRUE(Load(calculator, &program));
    std::string why;
    std::multiset<std::string> wanted = Requests(program, &why);
    ASSERT_FALSE(wanted.empty()) << why;
    std::vector<std::string> paths = KitPrograms();
    ASSERT_GE(paths.size(), 2u) << "LPG_KIT_PROGRAMS names the kit's programs as built: the runner and the tests";
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        Image kitProgram;
        ASSERT_TRUE(Load(path.c_str(), &kitProgram));
        why.clear();
        EXPECT_EQ(Requests(kitProgram, &why), wanted) << why;
        EXPECT_EQ(why, "");
    }
}

}  // namespace
