// The real dialog, from the real template with the real procedure, driven by
// the messages that typing, clicking and the keyboard produce.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "density_model.h"
#include "density_table.h"
#include "dialog_driver.h"
#include "input_rules.h"
#include "main_dialog.h"
#include "program_window.h"
#include "resource_ids.h"

namespace {

// The month a test makes the window start in.
int chosenMonth;

int ChosenMonth() {
    return chosenMonth;
}

// Typed over the whole text, selected first.
void Retype(int id, const wchar_t* text) {
    SendMessageW(Control(id), EM_SETSEL, 0, -1);
    TypeAtCaret(id, text);
}

// A drag of the thumb to pos with the codes the trackbar sends for it.
void Drag(int sliderId, int pos) {
    HWND slider = Control(sliderId);
    SendMessageW(slider, TBM_SETPOS, TRUE, pos);
    for (int code : {TB_THUMBTRACK, TB_THUMBPOSITION, TB_ENDTRACK})
        SendMessageW(Dialog, WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(slider));
}

// A click of the left mouse button at a point of the slider, which the
// trackbar answers with the scroll codes it sends for a click there.
void Click(int sliderId, POINT at) {
    HWND slider = Control(sliderId);
    SendMessageW(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageW(slider, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

void ClickThumb(int sliderId) {
    RECT thumb = {};
    SendMessageW(Control(sliderId), TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    Click(sliderId, {(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2});
}

// In the channel left of the thumb, which pages towards the minimum.
void ClickLeftOfThumb(int sliderId) {
    RECT thumb = {}, channel = {};
    SendMessageW(Control(sliderId), TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    SendMessageW(Control(sliderId), TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    Click(sliderId, {channel.left + 2, (thumb.top + thumb.bottom) / 2});
}

class MainDialog : public testing::Test {
   protected:
    void SetUp() override {
        OpenDialog();
        ASSERT_TRUE(Dialog != nullptr);
    }

    void TearDown() override {
        CloseDialog();
        StartMonth = CurrentMonth;
    }

    // One warning box, the only box open: the text, an empty title, the
    // exclamation icon and only an OK button; while it is up the box still
    // holds what was typed.
    void ExpectOneWarning(const wchar_t* text, int box = 0, const wchar_t* held = nullptr) {
        ASSERT_EQ(Warnings.size(), 1u);
        EXPECT_EQ(Warnings[0].openBoxes, 1);
        EXPECT_EQ(Warnings[0].text, text);
        EXPECT_EQ(Warnings[0].title, L"");
        EXPECT_TRUE(Warnings[0].exclamation);
        EXPECT_EQ(Warnings[0].buttons, 1);
        if (held) {
            EXPECT_EQ(box == IDC_TEMPERATURE ? Warnings[0].temperature : Warnings[0].butane, held);
        }
        Warnings.clear();
    }
};

TEST_F(MainDialog, StartsWithSeasonalTemperatureAndDefaultButane) {
    int temperature = SeasonalTemperature(LocalMonth());
    EXPECT_EQ(Text(IDC_TEMPERATURE), std::to_wstring(temperature));
    EXPECT_EQ(Pos(IDC_TEMPERATURE_SLIDER), temperature);
    EXPECT_EQ(Text(IDC_BUTANE), L"60");
    EXPECT_EQ(Pos(IDC_BUTANE_SLIDER), 60);
    EXPECT_EQ(Text(IDC_DENSITY), L"");
    EXPECT_TRUE(Warnings.empty());
}

// Whatever today's month: a negative start temperature is written signed,
// in the box and on the slider.
TEST_F(MainDialog, StartsWithTheTemperatureOfItsMonth) {
    const struct {
        int month;
        const wchar_t* text;
        int pos;
    } cases[] = {{1, L"-20", -20}, {7, L"25", 25}, {11, L"0", 0}, {12, L"-15", -15}};
    StartMonth = ChosenMonth;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "month " << c.month);
        CloseDialog();
        chosenMonth = c.month;
        OpenDialog();
        ASSERT_TRUE(Dialog != nullptr);
        EXPECT_EQ(Text(IDC_TEMPERATURE), c.text);
        EXPECT_EQ(Pos(IDC_TEMPERATURE_SLIDER), c.pos);
        EXPECT_EQ(Text(IDC_BUTANE), L"60");
        EXPECT_EQ(Text(IDC_DENSITY), L"");
        EXPECT_TRUE(Warnings.empty());
    }
}

TEST_F(MainDialog, SlidersSpanTheLimits) {
    EXPECT_EQ(SendMessageW(Control(IDC_TEMPERATURE_SLIDER), TBM_GETRANGEMIN, 0, 0), -40);
    EXPECT_EQ(SendMessageW(Control(IDC_TEMPERATURE_SLIDER), TBM_GETRANGEMAX, 0, 0), 40);
    EXPECT_EQ(SendMessageW(Control(IDC_BUTANE_SLIDER), TBM_GETRANGEMIN, 0, 0), 0);
    EXPECT_EQ(SendMessageW(Control(IDC_BUTANE_SLIDER), TBM_GETRANGEMAX, 0, 0), 100);
}

TEST_F(MainDialog, ShowsTheFlameAsBigAndSmallIcon) {
    HICON flame = LoadIconW(Instance, MAKEINTRESOURCEW(IDI_FLAME));
    ASSERT_TRUE(flame != nullptr);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(Dialog, WM_GETICON, ICON_BIG, 0)), flame);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(Dialog, WM_GETICON, ICON_SMALL, 0)), flame);
}

TEST_F(MainDialog, WindowIsAFixedCentredDialogWithCaption) {
    wchar_t caption[128];
    GetWindowTextW(Dialog, caption, 128);
    EXPECT_STREQ(caption, L"Расчёт плотности смеси ПРОПАН-БУТАН");
    LONG style = GetWindowLongW(Dialog, GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    // Centred in the work area of the monitor that holds it, which on a PC
    // with several monitors need not be the primary one.
    RECT window;
    GetWindowRect(Dialog, &window);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(Dialog, MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT& work = monitor.rcWork;
    EXPECT_NEAR((window.left + window.right) / 2, (work.left + work.right) / 2, 2);
    EXPECT_NEAR((window.top + window.bottom) / 2, (work.top + work.bottom) / 2, 2);
}

// The template's texts as the window shows them, whatever the system's
// language for programs that are not Unicode.
TEST_F(MainDialog, ShowsEveryTextInRussian) {
    std::vector<std::wstring> texts;
    for (HWND child = GetWindow(Dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t text[64] = L"";
        GetWindowTextW(child, text, 64);
        texts.push_back(text);
    }
    const wchar_t* expected[] = {
        L"Расчитать", L"Выход", L"Температура:", L"Cодержание БУТАНА  в смеси:", L"Расчитанная плотность:",
        L"%",         L"град.", L"кг/ м.куб."};
    for (const wchar_t* text : expected)
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << "no control shows this text";
    EXPECT_EQ(texts[0], L"Расчитать");
    EXPECT_EQ(texts[1], L"Выход");
}

// The dialog's own font is a TrueType face with every letter the window
// shows and every Russian letter a user may type, whatever the system's
// language: a bitmap font named in the template would have Cyrillic only on a
// Russian Windows. No font linking here: a missing glyph is missing.
TEST_F(MainDialog, FontIsTrueTypeWithTheCyrillicLetters) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(Dialog, WM_GETFONT, 0, 0));
    ASSERT_TRUE(font != nullptr);
    std::wstring letters;
    for (wchar_t ch = 0x0410; ch <= 0x044F; ch++)
        letters += ch;
    letters += L"\u0401\u0451";
    for (HWND child = GetWindow(Dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t text[64] = L"";
        GetWindowTextW(child, text, 64);
        letters += text;
    }

    HDC dc = GetDC(Dialog);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics = {};
    bool measured = GetTextMetricsW(dc, &metrics);
    std::wstring face = ChosenFontFamily(dc);
    if (face.empty())
        face = L"(no outline)";
    std::vector<WORD> glyphs(letters.size());
    bool indexed = GetGlyphIndicesW(dc, letters.c_str(), static_cast<int>(letters.size()), glyphs.data(),
                                    GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR;
    SelectObject(dc, old);
    ReleaseDC(Dialog, dc);

    std::printf("the dialog's font: %s\n", Utf8(face).c_str());
    ASSERT_TRUE(measured);
    EXPECT_TRUE(metrics.tmPitchAndFamily & TMPF_TRUETYPE) << Utf8(face) << " is not a TrueType font";
    ASSERT_TRUE(indexed) << "no glyph indices from " << Utf8(face);
    std::wstring missing;
    for (size_t i = 0; i < letters.size(); i++)
        if (glyphs[i] == 0xFFFF && missing.find(letters[i]) == std::wstring::npos)
            missing += letters[i];
    EXPECT_EQ(Utf8(missing), "") << Utf8(face) << " has no glyph for these letters";
}

// A box that is not the calculator's warning, or one that does not close on
// its OK button, must not wait for a click: it is ended at its deadline and
// the test that opened it fails, saying so.
TEST_F(MainDialog, BoxesNobodyExpectedAreEndedAndFailTheTest) {
    DWORD deadline = BoxDeadline;
    BoxDeadline = 300;
    // Owned by no window.
    EXPECT_NONFATAL_FAILURE(MessageBoxW(nullptr, L"чужое окно", L"", MB_OK), "a box nobody expected");
    // The calculator's, but without an OK button to press.
    EXPECT_NONFATAL_FAILURE(MessageBoxW(Dialog, L"да или нет?", L"", MB_YESNO), "a box nobody expected");
    BoxDeadline = deadline;
    EXPECT_TRUE(IsWindow(Dialog));
    Warnings.clear();
}

// A box that keeps being activated, with or without an owner: every 50 ms
// another window of the thread and then the box again. Ended by the test
// itself only if its deadline never came.
struct Reactivation {
    static HWND box, other;
    static int times;
    static DWORD started;
    static bool gaveUp;

    static BOOL CALLBACK FindBox(HWND window, LPARAM) {
        wchar_t className[16] = L"";
        GetClassNameW(window, className, 16);
        if (window != Dialog && lstrcmpW(className, L"#32770") == 0)
            box = window;
        return box == nullptr;
    }
    static void CALLBACK Again(HWND, UINT, UINT_PTR, DWORD) {
        if (!box)
            EnumThreadWindows(GetCurrentThreadId(), FindBox, 0);
        if (!IsWindow(box))
            return;
        if (GetTickCount() - started > 10 * BoxDeadline) {
            gaveUp = true;
            EndDialog(box, IDCANCEL);
            return;
        }
        SetActiveWindow(other);
        bool away = GetActiveWindow() == other;
        SetActiveWindow(box);
        times += away && GetActiveWindow() == box;
    }
};
HWND Reactivation::box, Reactivation::other;
int Reactivation::times;
DWORD Reactivation::started;
bool Reactivation::gaveUp;

// The deadline runs from the box's creation when it has an owner, from its
// first activation when it has none; a later activation does not start it
// afresh.
TEST_F(MainDialog, BoxesActivatedAgainAndAgainAreStillEndedAtTheirDeadline) {
    // Long enough beside the 50 ms of the timer that a loaded machine, which
    // delays timers, still activates the box again a few times before it.
    DWORD deadline = BoxDeadline;
    BoxDeadline = 1000;
    Reactivation::other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, nullptr,
                                          GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(Reactivation::other != nullptr);
    for (HWND owner : {HWND(nullptr), Dialog}) {
        SCOPED_TRACE(owner ? "owned by the calculator" : "owned by no window");
        Reactivation::box = nullptr;
        Reactivation::times = 0;
        Reactivation::gaveUp = false;
        Reactivation::started = GetTickCount();
        UINT_PTR timer = SetTimer(nullptr, 0, 50, Reactivation::Again);
        EXPECT_NONFATAL_FAILURE(MessageBoxW(owner, L"снова и снова", L"", MB_YESNO), "a box nobody expected");
        KillTimer(nullptr, timer);
        EXPECT_FALSE(Reactivation::gaveUp) << "still open after " << 10 * BoxDeadline << " ms";
        EXPECT_GE(Reactivation::times, 3) << "the box was not activated again";
    }
    DestroyWindow(Reactivation::other);
    BoxDeadline = deadline;
    EXPECT_TRUE(IsWindow(Dialog));
    Warnings.clear();
}

// Each typed character moves the slider; a value beyond the limit is warned
// about once, while the box still shows it, and then the bound lands in box
// and slider. A text that is not wholly a number reads as 0.
TEST_F(MainDialog, TypingIntoTheTemperatureBox) {
    const struct {
        const wchar_t* typed;
        const int positions[3];  // the slider after each character
        const wchar_t* warning;
        const wchar_t* finalText;
        int reading;  // what a calculation then uses
    } cases[] = {
        {L"-5", {0, -5}, nullptr, L"-5", -5},
        {L"45", {4, 40}, TOO_HOT, L"40", 40},
        {L"-45", {0, -4, -40}, TOO_COLD, L"-40", -40},
        {L"41", {4, 40}, TOO_HOT, L"40", 40},
        {L"-41", {0, -4, -40}, TOO_COLD, L"-40", -40},
        {L"40", {4, 40}, nullptr, L"40", 40},
        {L"-40", {0, -4, -40}, nullptr, L"-40", -40},
        {L"abc", {0, 0, 0}, nullptr, L"abc", 0},
        {L"4a5", {4, 0, 0}, nullptr, L"4a5", 0},
        {L"+5", {0, 0}, nullptr, L"+5", 0},
        {L" -5", {0, 0, -5}, nullptr, L" -5", -5},
        {L"- 5", {0, 0, 0}, nullptr, L"- 5", 0},
        {L"-0", {0, 0}, nullptr, L"-0", 0},
        {L"5 ", {5, 5}, nullptr, L"5 ", 5},
    };
    SetText(IDC_BUTANE, L"60");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.typed << '"');
        SetText(IDC_TEMPERATURE, L"");
        for (int i = 0; c.typed[i]; i++) {
            SendMessageW(Control(IDC_TEMPERATURE_SLIDER), TBM_SETPOS, TRUE, 33);  // a value no step yields
            TypeChar(IDC_TEMPERATURE, c.typed[i]);
            EXPECT_EQ(Pos(IDC_TEMPERATURE_SLIDER), c.positions[i]) << "after character " << i + 1;
        }
        if (c.warning)
            ExpectOneWarning(c.warning, IDC_TEMPERATURE, c.typed);
        else
            EXPECT_TRUE(Warnings.empty());
        EXPECT_EQ(Text(IDC_TEMPERATURE), c.finalText);
        Calculate();
        EXPECT_EQ(Text(IDC_DENSITY), std::to_wstring(static_cast<unsigned>(MixtureDensity(c.reading, 0.6))));
    }
}

TEST_F(MainDialog, TypingIntoTheButaneBox) {
    SetText(IDC_BUTANE, L"");
    EXPECT_EQ(Pos(IDC_BUTANE_SLIDER), 0);
    Type(IDC_BUTANE, L"15");
    EXPECT_EQ(Pos(IDC_BUTANE_SLIDER), 15);
    EXPECT_TRUE(Warnings.empty());
    TypeChar(IDC_BUTANE, L'0');
    ExpectOneWarning(BAD_BUTANE, IDC_BUTANE, L"150");
    EXPECT_EQ(Text(IDC_BUTANE), L"100");
    EXPECT_EQ(Pos(IDC_BUTANE_SLIDER), 100);

    // The limit itself passes; one more is warned about.
    SetText(IDC_BUTANE, L"");
    Type(IDC_BUTANE, L"100");
    EXPECT_TRUE(Warnings.empty());
    EXPECT_EQ(Pos(IDC_BUTANE_SLIDER), 100);
    SetText(IDC_BUTANE, L"10");
    TypeChar(IDC_BUTANE, L'1');
    ExpectOneWarning(BAD_BUTANE, IDC_BUTANE, L"101");
    EXPECT_EQ(Text(IDC_BUTANE), L"100");

    // Digits only: a letter or a minus sign is refused by the box itself.
    SetText(IDC_BUTANE, L"7");
    Type(IDC_BUTANE, L"a-");
    EXPECT_EQ(Text(IDC_BUTANE), L"7");
    EXPECT_TRUE(Warnings.empty());
}

// While a warning is up the box still holds what was typed; after it the
// bound is selected, and what the user types next replaces it.
TEST_F(MainDialog, TypingAfterAWarningReplacesTheBound) {
    const struct {
        int box;
        const wchar_t* typed;
        const wchar_t* warning;
        const wchar_t* bound;
        const wchar_t* next;
    } cases[] = {
        {IDC_BUTANE, L"150", BAD_BUTANE, L"100", L"51"},
        {IDC_TEMPERATURE, L"45", TOO_HOT, L"40", L"12"},
        {IDC_TEMPERATURE, L"-45", TOO_COLD, L"-40", L"-7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.typed << '"');
        SetText(c.box, L"");
        Type(c.box, c.typed);
        ExpectOneWarning(c.warning, c.box, c.typed);
        EXPECT_EQ(Text(c.box), c.bound);
        TypeAtCaret(c.box, c.next);
        EXPECT_EQ(Text(c.box), c.next);
        EXPECT_TRUE(Warnings.empty());
        EXPECT_EQ(Pos(c.box == IDC_BUTANE ? IDC_BUTANE_SLIDER : IDC_TEMPERATURE_SLIDER), std::stoi(c.next));
    }
}

// Without automatic horizontal scrolling the box takes only what fits.
TEST_F(MainDialog, TemperatureBoxTakesOnlyWhatFits) {
    SetText(IDC_TEMPERATURE, L"");
    const std::wstring typed(40, L'a');
    Type(IDC_TEMPERATURE, typed.c_str());
    std::wstring kept = Text(IDC_TEMPERATURE);
    EXPECT_GT(kept.size(), 0u);
    EXPECT_LT(kept.size(), typed.size());
    EXPECT_EQ(kept, typed.substr(0, kept.size()));
    TypeChar(IDC_TEMPERATURE, L'a');
    EXPECT_EQ(Text(IDC_TEMPERATURE), kept);
    EXPECT_TRUE(Warnings.empty());
}

// Anything typed into the result box is only replaced by the next result.
TEST_F(MainDialog, ResultBoxTakesTypingAndIsOverwritten) {
    SetText(IDC_TEMPERATURE, L"15");
    SetText(IDC_BUTANE, L"60");
    Focus(IDC_DENSITY);
    Type(IDC_DENSITY, L"9x");
    EXPECT_EQ(Text(IDC_DENSITY), L"9x");
    Calculate();
    EXPECT_EQ(Text(IDC_DENSITY), L"553");
    EXPECT_EQ(Text(IDC_TEMPERATURE), L"15");
    EXPECT_EQ(Text(IDC_BUTANE), L"60");
    EXPECT_TRUE(Warnings.empty());
}

// Pasted text is read by the program's one rule in every box: the warning (or
// none), the slider and the calculation all see the same value.
TEST_F(MainDialog, PastedTextIsReadByOneRule) {
    const struct {
        int box;
        const wchar_t* pasted;
        const wchar_t* warning;
        int reading;  // after any warning, the bound
    } cases[] = {
        {IDC_TEMPERATURE, L"45a", nullptr, 0},
        {IDC_TEMPERATURE, L"4a5", nullptr, 0},
        {IDC_TEMPERATURE, L"+5", nullptr, 0},
        {IDC_TEMPERATURE, L" -5", nullptr, -5},
        {IDC_TEMPERATURE, L"- 5", nullptr, 0},
        {IDC_TEMPERATURE, L"-0", nullptr, 0},
        {IDC_TEMPERATURE, L"\t5", nullptr, 0},
        {IDC_TEMPERATURE, L"12 ", nullptr, 12},
        {IDC_TEMPERATURE, L"2147483647", TOO_HOT, 40},
        {IDC_TEMPERATURE, L"99999999999", TOO_HOT, 40},
        {IDC_TEMPERATURE, L"-99999999999", TOO_COLD, -40},
        // Letters whose low byte alone is a digit, a minus or a space: what
        // counts is the whole character.
        {IDC_TEMPERATURE, L"1а", nullptr, 0},
        {IDC_TEMPERATURE, L"Э5", nullptr, 0},
        {IDC_TEMPERATURE, L"Р5", nullptr, 0},
        {IDC_BUTANE, L"45a", nullptr, 0},
        {IDC_BUTANE, L"4a5", nullptr, 0},
        {IDC_BUTANE, L"+5", nullptr, 0},
        {IDC_BUTANE, L" 5", nullptr, 5},
        {IDC_BUTANE, L"-0", nullptr, 0},
        {IDC_BUTANE, L"99999999999", BAD_BUTANE, 100},
        {IDC_BUTANE, L"1000", BAD_BUTANE, 100},
        {IDC_BUTANE, L"100", nullptr, 100},
        {IDC_BUTANE, L"-5", BAD_BUTANE, 0},
        {IDC_BUTANE, L"-99999999999", BAD_BUTANE, 0},
        {IDC_BUTANE, L"1а", nullptr, 0},
        {IDC_BUTANE, L"Э5", nullptr, 0},
        {IDC_BUTANE, L"Р5", nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.box == IDC_BUTANE ? "butane " : "temperature ") << '"' << c.pasted
                                        << '"');
        SetText(IDC_TEMPERATURE, L"10");
        SetText(IDC_BUTANE, L"50");
        Paste(c.box, c.pasted);
        if (c.warning) {
            // The temperature box keeps of a long paste only what fits.
            std::wstring held = Warnings.empty()      ? L""
                                : c.box == IDC_BUTANE ? Warnings[0].butane
                                                      : Warnings[0].temperature;
            EXPECT_TRUE(!held.empty() && std::wstring(c.pasted).compare(0, held.size(), held) == 0) << held;
            ExpectOneWarning(c.warning);
        } else
            EXPECT_TRUE(Warnings.empty());
        int slider = c.box == IDC_BUTANE ? IDC_BUTANE_SLIDER : IDC_TEMPERATURE_SLIDER;
        EXPECT_EQ(Pos(slider), c.reading);
        Calculate();
        int temperature = c.box == IDC_TEMPERATURE ? c.reading : 10;
        int butane = c.box == IDC_BUTANE ? c.reading : 50;
        EXPECT_EQ(Text(IDC_DENSITY),
                  std::to_wstring(static_cast<unsigned>(MixtureDensity(temperature, butane / 100.0))));
    }
}

// A number too long for an int, written into the box whole, counts as beyond
// the limit rather than as no number.
TEST_F(MainDialog, OverlongTemperatureCountsAsBeyondTheLimit) {
    SetText(IDC_TEMPERATURE, L"99999999999");
    ExpectOneWarning(TOO_HOT);
    EXPECT_EQ(Text(IDC_TEMPERATURE), L"40");
    SetText(IDC_TEMPERATURE, L"-99999999999");
    ExpectOneWarning(TOO_COLD);
    EXPECT_EQ(Text(IDC_TEMPERATURE), L"-40");
    EXPECT_EQ(Pos(IDC_TEMPERATURE_SLIDER), -40);
}

// The box follows its slider on every scroll code the trackbar sends.
TEST_F(MainDialog, BoxFollowsSliderOnEveryScrollCode) {
    const struct {
        int sliderId;
        int box;
    } sliders[] = {{IDC_TEMPERATURE_SLIDER, IDC_TEMPERATURE}, {IDC_BUTANE_SLIDER, IDC_BUTANE}};
    for (const auto& s : sliders) {
        HWND slider = Control(s.sliderId);
        for (int code = TB_LINEUP; code <= TB_ENDTRACK; code++) {
            int pos = 3 + code * 2;
            SendMessageW(slider, TBM_SETPOS, TRUE, pos);
            EXPECT_EQ(MainDlgProc(Dialog, WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(slider)), TRUE);
            EXPECT_EQ(Text(s.box), std::to_wstring(pos)) << "slider " << s.sliderId << ", code " << code;
            EXPECT_EQ(Pos(s.sliderId), pos);
        }
    }
    EXPECT_TRUE(Warnings.empty());
    EXPECT_EQ(MainDlgProc(Dialog, WM_HSCROLL, TB_THUMBTRACK, reinterpret_cast<LPARAM>(Control(IDOK))), FALSE);
}

// The trackbar's own keyboard handling, which sends the scroll codes itself.
TEST_F(MainDialog, SliderKeysMoveTheBox) {
    const struct {
        UINT key;
        int from;
        const wchar_t* text;
    } cases[] = {
        {VK_RIGHT, 10, L"11"}, {VK_LEFT, 10, L"9"},  {VK_NEXT, 0, L"16"},
        {VK_PRIOR, 0, L"-16"}, {VK_HOME, 5, L"-40"}, {VK_END, 5, L"40"},
    };
    HWND slider = Control(IDC_TEMPERATURE_SLIDER);
    Focus(IDC_TEMPERATURE_SLIDER);
    for (const auto& c : cases) {
        SendMessageW(slider, TBM_SETPOS, TRUE, c.from);
        SendMessageW(slider, WM_KEYDOWN, c.key, 0);
        SendMessageW(slider, WM_KEYUP, c.key, 0);
        EXPECT_EQ(Text(IDC_TEMPERATURE), c.text) << "key " << c.key;
    }
}

TEST_F(MainDialog, FocusChangesMoveOnlyTheButaneSlider) {
    SetText(IDC_TEMPERATURE, L"-15");
    SetText(IDC_BUTANE, L"60");
    SendMessageW(Control(IDC_TEMPERATURE_SLIDER), TBM_SETPOS, TRUE, 10);
    SendMessageW(Control(IDC_BUTANE_SLIDER), TBM_SETPOS, TRUE, 10);
    Focus(IDC_TEMPERATURE);
    Focus(IDOK);
    EXPECT_EQ(Pos(IDC_TEMPERATURE_SLIDER), 10);
    Focus(IDC_BUTANE);
    EXPECT_EQ(Pos(IDC_BUTANE_SLIDER), 60);
}

TEST_F(MainDialog, CalculationShowsTheTruncatedDensity) {
    const struct {
        const wchar_t* temperature;
        const wchar_t* butane;
        const wchar_t* shown;
    } cases[] = {
        {L"25", L"60", L"540"},  {L"15", L"60", L"553"}, {L"-40", L"100", L"643"},
        {L"-23", L"51", L"592"}, {L"abc", L"0", L"530"},  // letters count as 0 degrees
        {L"0", L"", L"530"},                              // an empty box counts as 0 %
        {L"-", L"100", L"600"},                           // so does a lone minus sign
    };
    for (const auto& c : cases) {
        SetText(IDC_TEMPERATURE, c.temperature);
        SetText(IDC_BUTANE, c.butane);
        Calculate();
        EXPECT_EQ(Text(IDC_DENSITY), c.shown) << Text(IDC_TEMPERATURE) << " C, " << Text(IDC_BUTANE) << " %";
    }
    EXPECT_TRUE(Warnings.empty());
}

// What a user reads for each of the inputs the sliders reach: the whole grid
// through the window, against the host's doubles rather than this build's.
// The button's notification is sent as the button sends it on a click: the
// press that BM_CLICK plays takes the mouse each time, which under Wine
// alone costs seconds over the 8181 cells; CalculationShowsTheTruncatedDensity
// clicks.
TEST_F(MainDialog, CalculationShowsTheHostsDensityInEveryCell) {
    int differing = 0;
    testing::Message firstCells;
    for (int row = 0; row < HOST_TEMPERATURES; row++) {
        int t = TEMPERATURE_MIN + row;
        SetText(IDC_TEMPERATURE, std::to_wstring(t).c_str());
        for (int b = 0; b < HOST_BUTANE_STEPS; b++) {
            SetText(IDC_BUTANE, std::to_wstring(BUTANE_MIN + b).c_str());
            SendMessageW(Dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(Control(IDOK)));
            std::wstring expected = std::to_wstring(static_cast<unsigned>(HOST_DENSITIES[row][b]));
            std::wstring shown = Text(IDC_DENSITY);
            if (shown != expected && ++differing <= 5)
                firstCells << "\n  " << t << " C, " << b << " %: " << Utf8(shown) << " instead of " << Utf8(expected);
        }
    }
    EXPECT_EQ(differing, 0) << "cells whose shown density differs from the host's, the first of them:" << firstCells;
    EXPECT_TRUE(Warnings.empty());
}

// A density stands only beside the inputs it was calculated from: each way an
// input box changes takes it away at once, a warning's too, and the next
// calculation shows the new inputs' density. From 15 degrees and 60 %: 553.
TEST_F(MainDialog, EveryInputChangeTakesTheOldDensityAway) {
    const struct {
        const char* change;
        void (*make)();
        const wchar_t* warning;
        const wchar_t* temperature;  // what the boxes then show
        const wchar_t* butane;
        const wchar_t* density;  // what a calculation then shows
    } cases[] = {
        {"typed into the temperature box", [] { Retype(IDC_TEMPERATURE, L"10"); }, nullptr, L"10", L"60", L"560"},
        {"typed into the butane box", [] { Retype(IDC_BUTANE, L"40"); }, nullptr, L"15", L"40", L"537"},
        {"pasted into the temperature box", [] { Paste(IDC_TEMPERATURE, L"-5"); }, nullptr, L"-5", L"60", L"578"},
        {"pasted into the butane box", [] { Paste(IDC_BUTANE, L"100"); }, nullptr, L"15", L"100", L"584"},
        {"temperature slider dragged", [] { Drag(IDC_TEMPERATURE_SLIDER, 20); }, nullptr, L"20", L"60", L"547"},
        {"temperature slider's key",
         [] {
             Focus(IDC_TEMPERATURE_SLIDER);
             PressKey(VK_LEFT);
         },
         nullptr, L"14", L"60", L"555"},
        {"click into the temperature slider's channel", [] { ClickLeftOfThumb(IDC_TEMPERATURE_SLIDER); }, nullptr,
         L"-1", L"60", L"573"},
        {"butane slider dragged", [] { Drag(IDC_BUTANE_SLIDER, 30); }, nullptr, L"15", L"30", L"530"},
        {"butane slider's key",
         [] {
             Focus(IDC_BUTANE_SLIDER);
             PressKey(VK_RIGHT);
         },
         nullptr, L"15", L"61", L"554"},
        // Pasted whole, so that the warning comes from the first change.
        {"temperature pasted too high", [] { Paste(IDC_TEMPERATURE, L"45"); }, TOO_HOT, L"40", L"60", L"519"},
        {"temperature pasted too low", [] { Paste(IDC_TEMPERATURE, L"-45"); }, TOO_COLD, L"-40", L"60", L"617"},
        {"butane pasted too high", [] { Paste(IDC_BUTANE, L"150"); }, BAD_BUTANE, L"15", L"100", L"584"},
        {"temperature typed too high", [] { Retype(IDC_TEMPERATURE, L"45"); }, TOO_HOT, L"40", L"60", L"519"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        SetText(IDC_TEMPERATURE, L"15");
        SetText(IDC_BUTANE, L"60");
        Calculate();
        ASSERT_EQ(Text(IDC_DENSITY), L"553");
        c.make();
        EXPECT_EQ(Text(IDC_DENSITY), L"") << "the old density stayed";
        if (c.warning) {
            ASSERT_EQ(Warnings.size(), 1u);
            EXPECT_EQ(Warnings[0].density, L"") << "the old density stood beside the warning";
            ExpectOneWarning(c.warning);
        } else
            EXPECT_TRUE(Warnings.empty());
        EXPECT_EQ(Text(IDC_TEMPERATURE), c.temperature);
        EXPECT_EQ(Text(IDC_BUTANE), c.butane);
        Calculate();
        EXPECT_EQ(Text(IDC_DENSITY), c.density);
    }
}

// What leaves both boxes as they are leaves the density beside them: a click
// on a slider's thumb, the end of a drag that has already written its box,
// the focus moving through the boxes.
TEST_F(MainDialog, WhatChangesNoInputKeepsTheDensity) {
    const struct {
        const char* action;
        void (*make)();
    } cases[] = {
        {"click on the temperature slider's thumb", [] { ClickThumb(IDC_TEMPERATURE_SLIDER); }},
        {"click on the butane slider's thumb", [] { ClickThumb(IDC_BUTANE_SLIDER); }},
        {"temperature slider dragged to where it is", [] { Drag(IDC_TEMPERATURE_SLIDER, 15); }},
        {"butane slider dragged to where it is", [] { Drag(IDC_BUTANE_SLIDER, 60); }},
        {"focus through both boxes",
         [] {
             Focus(IDC_TEMPERATURE);
             Focus(IDC_BUTANE);
             Focus(IDOK);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        SetText(IDC_TEMPERATURE, L"15");
        SetText(IDC_BUTANE, L"60");
        Calculate();
        c.make();
        EXPECT_EQ(Text(IDC_TEMPERATURE), L"15");
        EXPECT_EQ(Text(IDC_BUTANE), L"60");
        EXPECT_EQ(Pos(IDC_TEMPERATURE_SLIDER), 15);
        EXPECT_EQ(Pos(IDC_BUTANE_SLIDER), 60);
        EXPECT_EQ(Text(IDC_DENSITY), L"553");
    }
    EXPECT_TRUE(Warnings.empty());
}

TEST_F(MainDialog, EmptyButaneBoxMovesItsSliderToZero) {
    SetText(IDC_BUTANE, L"");
    EXPECT_EQ(Pos(IDC_BUTANE_SLIDER), 0);
}

TEST_F(MainDialog, TabCyclesTheTabStopsInTemplateOrder) {
    Focus(IDOK);
    const int order[] = {IDCANCEL, IDC_BUTANE, IDC_DENSITY, IDC_TEMPERATURE_SLIDER, IDC_BUTANE_SLIDER, IDOK};
    for (int id : order) {
        PressKey(VK_TAB);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), id);
    }
}

TEST_F(MainDialog, InitialFocusIsOnCalculate) {
    EXPECT_EQ(GetFocus(), Control(IDOK));
}

TEST_F(MainDialog, EnterInTheButaneBoxCalculates) {
    SetText(IDC_TEMPERATURE, L"15");
    Focus(IDC_BUTANE);
    PressKey(VK_RETURN);
    EXPECT_EQ(Text(IDC_DENSITY), L"553");
    EXPECT_TRUE(IsWindow(Dialog));
}

TEST_F(MainDialog, EachWayOfClosingDestroysTheWindowAndPostsQuitZero) {
    const char* ways[] = {"Esc", "Enter on Exit", "Exit clicked", "WM_CLOSE", "SC_CLOSE"};
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        if (!IsWindow(Dialog))
            Dialog = CreateDialogParamW(Instance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDlgProc, 0);
        std::string w = way;
        if (w == "Esc") {
            PressKey(VK_ESCAPE);
        } else if (w == "Enter on Exit") {
            Focus(IDCANCEL);
            PressKey(VK_RETURN);
        } else if (w == "Exit clicked") {
            SendMessageW(Control(IDCANCEL), BM_CLICK, 0, 0);
        } else if (w == "WM_CLOSE") {
            SendMessageW(Dialog, WM_CLOSE, 0, 0);
        } else {
            SendMessageW(Dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        EXPECT_FALSE(IsWindow(Dialog));
        WPARAM exitCode = 99;
        EXPECT_TRUE(TakeQuitMessage(&exitCode));
        EXPECT_EQ(exitCode, 0u);
    }
}

// Every command is handled, and a scroll of either slider; another window's
// scroll is not.
TEST_F(MainDialog, OtherCommandsAreHandledWithoutEffect) {
    EXPECT_EQ(MainDlgProc(Dialog, WM_COMMAND, MAKEWPARAM(IDC_DENSITY, EN_CHANGE), 0), TRUE);
    EXPECT_EQ(MainDlgProc(Dialog, WM_COMMAND, MAKEWPARAM(IDC_TEMPERATURE, EN_KILLFOCUS), 0), TRUE);
    EXPECT_EQ(MainDlgProc(Dialog, WM_MOUSEMOVE, 0, 0), FALSE);
    LPARAM slider = reinterpret_cast<LPARAM>(Control(IDC_BUTANE_SLIDER));
    EXPECT_EQ(MainDlgProc(Dialog, WM_HSCROLL, TB_THUMBTRACK, slider), TRUE);
    EXPECT_EQ(MainDlgProc(Dialog, WM_HSCROLL, TB_THUMBTRACK, reinterpret_cast<LPARAM>(Control(IDOK))), FALSE);
    EXPECT_TRUE(IsWindow(Dialog));
}

}  // namespace
