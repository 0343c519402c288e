// The real dialog, from the real template with the real procedure, driven by
// the messages that typing, clicking and the keyboard produce.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <string>

#include "dialog_driver.h"
#include "input_rules.h"
#include "main_dialog.h"
#include "resource_ids.h"

namespace {

class MainDialog : public testing::Test {
   protected:
    void SetUp() override {
        OpenDialog();
        ASSERT_TRUE(Dialog != nullptr);
    }

    void TearDown() override {
        CloseDialog();
    }

    void ExpectOneWarning(const wchar_t* text) {
        ASSERT_EQ(Warnings.size(), 1u);
        EXPECT_EQ(Warnings[0].text, text);
        EXPECT_EQ(Warnings[0].title, L"");
        EXPECT_TRUE(Warnings[0].exclamation);
        Warnings.clear();
    }
};

TEST_F(MainDialog, StartsWithSeasonalTemperatureAndDefaultButane) {
    int temperature = SeasonalTemperature(CurrentMonth());
    EXPECT_EQ(Text(IDC_TEMPERATURE), std::to_wstring(temperature));
    EXPECT_EQ(Pos(IDC_TEMPERATURE_SLIDER), temperature);
    EXPECT_EQ(Text(IDC_BUTANE), L"60");
    EXPECT_EQ(Pos(IDC_BUTANE_SLIDER), 60);
    EXPECT_EQ(Text(IDC_DENSITY), L"");
    EXPECT_TRUE(Warnings.empty());
}

TEST_F(MainDialog, SlidersSpanTheLimits) {
    EXPECT_EQ(SendMessageA(Control(IDC_TEMPERATURE_SLIDER), TBM_GETRANGEMIN, 0, 0), -40);
    EXPECT_EQ(SendMessageA(Control(IDC_TEMPERATURE_SLIDER), TBM_GETRANGEMAX, 0, 0), 40);
    EXPECT_EQ(SendMessageA(Control(IDC_BUTANE_SLIDER), TBM_GETRANGEMIN, 0, 0), 0);
    EXPECT_EQ(SendMessageA(Control(IDC_BUTANE_SLIDER), TBM_GETRANGEMAX, 0, 0), 100);
}

TEST_F(MainDialog, ShowsTheFlameAsBigAndSmallIcon) {
    HICON flame = LoadIconA(Instance, MAKEINTRESOURCEA(IDI_FLAME));
    ASSERT_TRUE(flame != nullptr);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(Dialog, WM_GETICON, ICON_BIG, 0)), flame);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(Dialog, WM_GETICON, ICON_SMALL, 0)), flame);
}

TEST_F(MainDialog, WindowIsAFixedCentredDialogWithCaption) {
    wchar_t caption[128];
    GetWindowTextW(Dialog, caption, 128);
    EXPECT_STREQ(caption, L"Расчёт плотности смеси ПРОПАН-БУТАН");
    LONG style = GetWindowLongA(Dialog, GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    RECT window, work;
    GetWindowRect(Dialog, &window);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_NEAR((window.left + window.right) / 2, (work.left + work.right) / 2, 2);
    EXPECT_NEAR((window.top + window.bottom) / 2, (work.top + work.bottom) / 2, 2);
}

// Each typed character moves the slider; a value beyond the limit is warned
// about once, and the bound lands in box and slider.
TEST_F(MainDialog, TypingIntoTheTemperatureBox) {
    const struct {
        const char* typed;
        const int positions[3];  // the slider after each character
        const wchar_t* warning;
        const wchar_t* finalText;
    } cases[] = {
        {"-5", {0, -5}, nullptr, L"-5"},         {"45", {4, 40}, TOO_HOT, L"40"},
        {"-45", {0, -4, -40}, TOO_COLD, L"-40"}, {"41", {4, 40}, TOO_HOT, L"40"},
        {"-41", {0, -4, -40}, TOO_COLD, L"-40"}, {"40", {4, 40}, nullptr, L"40"},
        {"-40", {0, -4, -40}, nullptr, L"-40"},  {"abc", {0, 0, 0}, nullptr, L"abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        SetText(IDC_TEMPERATURE, "");
        for (int i = 0; c.typed[i]; i++) {
            SendMessageA(Control(IDC_TEMPERATURE_SLIDER), TBM_SETPOS, TRUE, 33);  // a value no step yields
            TypeChar(IDC_TEMPERATURE, c.typed[i]);
            EXPECT_EQ(Pos(IDC_TEMPERATURE_SLIDER), c.positions[i]) << "after character " << i + 1;
        }
        if (c.warning)
            ExpectOneWarning(c.warning);
        else
            EXPECT_TRUE(Warnings.empty());
        EXPECT_EQ(Text(IDC_TEMPERATURE), c.finalText);
    }
}

TEST_F(MainDialog, TypingIntoTheButaneBox) {
    SetText(IDC_BUTANE, "");
    EXPECT_EQ(Pos(IDC_BUTANE_SLIDER), 0);
    Type(IDC_BUTANE, "15");
    EXPECT_EQ(Pos(IDC_BUTANE_SLIDER), 15);
    EXPECT_TRUE(Warnings.empty());
    TypeChar(IDC_BUTANE, '0');
    ExpectOneWarning(BAD_BUTANE);
    EXPECT_EQ(Text(IDC_BUTANE), L"100");
    EXPECT_EQ(Pos(IDC_BUTANE_SLIDER), 100);

    // Digits only: a letter or a minus sign is refused by the box itself.
    SetText(IDC_BUTANE, "7");
    Type(IDC_BUTANE, "a-");
    EXPECT_EQ(Text(IDC_BUTANE), L"7");
    EXPECT_TRUE(Warnings.empty());
}

// Pasted text is not filtered by the box; numbers too long for an int count
// as beyond the limit, negative butane as below its 0.
TEST_F(MainDialog, PastedValuesOutOfRange) {
    const struct {
        int box;
        const char* pasted;
        const wchar_t* warning;
        const wchar_t* finalText;
        int sliderId;
        int finalPos;
    } cases[] = {
        {IDC_BUTANE, "99999999999", BAD_BUTANE, L"100", IDC_BUTANE_SLIDER, 100},
        {IDC_BUTANE, "-5", BAD_BUTANE, L"0", IDC_BUTANE_SLIDER, 0},
        {IDC_BUTANE, "-99999999999", BAD_BUTANE, L"0", IDC_BUTANE_SLIDER, 0},
        {IDC_BUTANE, "1000", BAD_BUTANE, L"100", IDC_BUTANE_SLIDER, 100},
        {IDC_BUTANE, "100", nullptr, L"100", IDC_BUTANE_SLIDER, 100},
        {IDC_TEMPERATURE, "1000", TOO_HOT, L"40", IDC_TEMPERATURE_SLIDER, 40},
        {IDC_TEMPERATURE, "-9999", TOO_COLD, L"-40", IDC_TEMPERATURE_SLIDER, -40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        Paste(c.box, c.pasted);
        if (c.warning)
            ExpectOneWarning(c.warning);
        else
            EXPECT_TRUE(Warnings.empty());
        EXPECT_EQ(Text(c.box), c.finalText);
        EXPECT_EQ(Pos(c.sliderId), c.finalPos);
    }
}

TEST_F(MainDialog, OverlongTemperatureCountsAsBeyondTheLimit) {
    SetText(IDC_TEMPERATURE, "99999999999");
    ExpectOneWarning(TOO_HOT);
    EXPECT_EQ(Text(IDC_TEMPERATURE), L"40");
    SetText(IDC_TEMPERATURE, "-99999999999");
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
            SendMessageA(slider, TBM_SETPOS, TRUE, pos);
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
        SendMessageA(slider, TBM_SETPOS, TRUE, c.from);
        SendMessageA(slider, WM_KEYDOWN, c.key, 0);
        SendMessageA(slider, WM_KEYUP, c.key, 0);
        EXPECT_EQ(Text(IDC_TEMPERATURE), c.text) << "key " << c.key;
    }
}

TEST_F(MainDialog, FocusChangesMoveOnlyTheButaneSlider) {
    SetText(IDC_TEMPERATURE, "-15");
    SetText(IDC_BUTANE, "60");
    SendMessageA(Control(IDC_TEMPERATURE_SLIDER), TBM_SETPOS, TRUE, 10);
    SendMessageA(Control(IDC_BUTANE_SLIDER), TBM_SETPOS, TRUE, 10);
    Focus(IDC_TEMPERATURE);
    Focus(IDOK);
    EXPECT_EQ(Pos(IDC_TEMPERATURE_SLIDER), 10);
    Focus(IDC_BUTANE);
    EXPECT_EQ(Pos(IDC_BUTANE_SLIDER), 60);
}

TEST_F(MainDialog, CalculationShowsTheTruncatedDensity) {
    const struct {
        const char* temperature;
        const char* butane;
        const wchar_t* shown;
    } cases[] = {
        {"25", "60", L"540"},  {"15", "60", L"553"}, {"-40", "100", L"643"},
        {"-23", "51", L"592"}, {"abc", "0", L"530"},  // letters count as 0 degrees
        {"0", "", L"530"},                            // an empty box counts as 0 %
        {"-", "100", L"600"},                         // so does a lone minus sign
    };
    for (const auto& c : cases) {
        SetText(IDC_TEMPERATURE, c.temperature);
        SetText(IDC_BUTANE, c.butane);
        Calculate();
        EXPECT_EQ(Text(IDC_DENSITY), c.shown) << c.temperature << " C, " << c.butane << " %";
    }
    EXPECT_TRUE(Warnings.empty());
}

TEST_F(MainDialog, EmptyButaneBoxMovesItsSliderToZero) {
    SetText(IDC_BUTANE, "");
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
    SetText(IDC_TEMPERATURE, "15");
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
            Dialog = CreateDialogParamA(Instance, MAKEINTRESOURCEA(IDD_MAIN), nullptr, MainDlgProc, 0);
        std::string w = way;
        if (w == "Esc") {
            PressKey(VK_ESCAPE);
        } else if (w == "Enter on Exit") {
            Focus(IDCANCEL);
            PressKey(VK_RETURN);
        } else if (w == "Exit clicked") {
            SendMessageA(Control(IDCANCEL), BM_CLICK, 0, 0);
        } else if (w == "WM_CLOSE") {
            SendMessageA(Dialog, WM_CLOSE, 0, 0);
        } else {
            SendMessageA(Dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        EXPECT_FALSE(IsWindow(Dialog));
        WPARAM exitCode = 99;
        EXPECT_TRUE(TakeQuitMessage(&exitCode));
        EXPECT_EQ(exitCode, 0u);
    }
}

TEST_F(MainDialog, OtherCommandsAreHandledWithoutEffect) {
    EXPECT_EQ(MainDlgProc(Dialog, WM_COMMAND, MAKEWPARAM(IDC_DENSITY, EN_CHANGE), 0), TRUE);
    EXPECT_EQ(MainDlgProc(Dialog, WM_COMMAND, MAKEWPARAM(IDC_TEMPERATURE, EN_KILLFOCUS), 0), TRUE);
    EXPECT_EQ(MainDlgProc(Dialog, WM_MOUSEMOVE, 0, 0), FALSE);
    EXPECT_TRUE(IsWindow(Dialog));
}

}  // namespace
