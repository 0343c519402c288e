// The real dialog, from the real template with the real procedure, driven by
// the messages that typing, clicking and the keyboard produce.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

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

// A click of the left mouse button at a point of the slider, which the
// trackbar answers with the scroll codes it sends for a click there.
void Click(int sliderId, POINT at) {
    HWND slider = Control(sliderId);
    SendMessageW(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageW(slider, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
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

// First by the system's clock, then in chosen months whatever today's: a
// negative start temperature is written signed, in the box and on the slider.
TEST_F(MainDialog, StartsWithTheTemperatureOfItsMonthAndDefaultButane) {
    for (int month : {0, 1, 7, 11, 12}) {  // 0: today's
        SCOPED_TRACE(testing::Message() << "month " << month);
        if (month) {
            CloseDialog();
            StartMonth = ChosenMonth;
            chosenMonth = month;
            OpenDialog();
            ASSERT_TRUE(Dialog != nullptr);
        }
        int temperature = SeasonalTemperature(month ? month : LocalMonth());
        EXPECT_EQ(Text(IDC_TEMPERATURE), std::to_wstring(temperature));
        EXPECT_EQ(Pos(IDC_TEMPERATURE_SLIDER), temperature);
        EXPECT_EQ(Text(IDC_BUTANE), L"60");
        EXPECT_EQ(Pos(IDC_BUTANE_SLIDER), 60);
        EXPECT_EQ(Text(IDC_DENSITY), L"");
        EXPECT_TRUE(Warnings.empty());
    }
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
        {L"-5", {0, -5}, nullptr, L"-5", -5},          {L"41", {4, 40}, TOO_HOT, L"40", 40},
        {L"-41", {0, -4, -40}, TOO_COLD, L"-40", -40}, {L"40", {4, 40}, nullptr, L"40", 40},
        {L"-40", {0, -4, -40}, nullptr, L"-40", -40},  {L"4a5", {4, 0, 0}, nullptr, L"4a5", 0},
        {L" -5", {0, 0, -5}, nullptr, L" -5", -5},     {L"5 ", {5, 5}, nullptr, L"5 ", 5},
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
// none), the slider and the calculation all see the same value (the random
// actions paste the texts that are no number).
TEST_F(MainDialog, PastedTextIsReadByOneRule) {
    const struct {
        int box;
        const wchar_t* pasted;
        const wchar_t* warning;
        int reading;  // after any warning, the bound
    } cases[] = {
        {IDC_TEMPERATURE, L" -5", nullptr, -5},
        {IDC_TEMPERATURE, L"99999999999", TOO_HOT, 40},
        {IDC_TEMPERATURE, L"-99999999999", TOO_COLD, -40},
        {IDC_BUTANE, L"99999999999", BAD_BUTANE, 100},
        {IDC_BUTANE, L"1000", BAD_BUTANE, 100},
        {IDC_BUTANE, L"100", nullptr, 100},
        {IDC_BUTANE, L"-5", BAD_BUTANE, 0},
        {IDC_BUTANE, L"-99999999999", BAD_BUTANE, 0},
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

// What a user reads for each of the inputs the sliders reach: the whole grid
// through the window, against the host's doubles rather than this build's.
// The button's notification is sent as the button sends it on a click: the
// press that BM_CLICK plays takes the mouse each time, which under Wine
// alone costs seconds over the 8181 cells; the other tests click it.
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

// A density stands only beside the inputs it was calculated from: a change
// by the mouse takes it away at once, and the next calculation shows the new
// inputs' density (the random actions hold the keyboard's, a paste's and a
// warning's changes). From 15 degrees and 60 %: 553.
TEST_F(MainDialog, AClickIntoTheChannelTakesTheOldDensityAway) {
    SetText(IDC_TEMPERATURE, L"15");
    SetText(IDC_BUTANE, L"60");
    Calculate();
    ASSERT_EQ(Text(IDC_DENSITY), L"553");
    ClickLeftOfThumb(IDC_TEMPERATURE_SLIDER);
    EXPECT_EQ(Text(IDC_DENSITY), L"") << "the old density stayed";
    EXPECT_EQ(Text(IDC_TEMPERATURE), L"-1");
    Calculate();
    EXPECT_EQ(Text(IDC_DENSITY), L"573");
    EXPECT_TRUE(Warnings.empty());
}

TEST_F(MainDialog, TabCyclesTheTabStopsInTemplateOrder) {
    Focus(IDOK);
    const int order[] = {IDCANCEL, IDC_BUTANE, IDC_DENSITY, IDC_TEMPERATURE_SLIDER, IDC_BUTANE_SLIDER, IDOK};
    for (int id : order) {
        PressKey(VK_TAB);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), id);
    }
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
