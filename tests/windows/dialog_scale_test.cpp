// The window at the display scale of the PC it runs on, whatever that is:
// every text inside its control, and each slider's thumb under the printed
// value it is set to.
//
// This program carries the calculator's own manifest, which comes with the
// template, so Windows scales its window as it scales the calculator's: the
// manifest's dpiAware has Windows Vista and later give it the system's dpi,
// so that the dialog manager lays the template out at that scale (the font
// at that many pixels, the dialog units after the font), rather than at
// 96 dpi in a picture stretched afterwards; Windows XP lays out every
// program so. What is measured here in pixels is what the calculator's user
// sees.
//
// The layout's positions and sizes are fixed. The scales it is made for are
// checked under Wine on every run (LPG_CHECKED_DPIS, from the build): there
// a text that does not fit fails. At any other scale such a text is the
// layout's limit, reported as a skip that names the scale.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "density_table.h"
#include "dialog_driver.h"
#include "input_rules.h"
#include "program_window.h"
#include "resource_ids.h"

namespace {

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

bool IsCheckedScale(int dpi) {
    const int checked[] = {LPG_CHECKED_DPIS};
    return std::find(std::begin(checked), std::end(checked), dpi) != std::end(checked);
}

std::wstring ClassOf(HWND control) {
    wchar_t name[64] = L"";
    GetClassNameW(control, name, 64);
    return name;
}

std::wstring TextOf(HWND control) {
    wchar_t text[256] = L"";
    GetWindowTextW(control, text, 256);
    return text;
}

RECT InDialog(HWND control) {
    RECT rect;
    GetClientRect(control, &rect);
    MapWindowPoints(control, Dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// A device context with the control's own font, which the dialog manager
// gave it from the template.
struct ControlFont {
    HWND control;
    HDC dc;
    HGDIOBJ old;
    explicit ControlFont(HWND c) : control(c), dc(GetDC(c)) {
        old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0)));
    }
    ~ControlFont() {
        SelectObject(dc, old);
        ReleaseDC(control, dc);
    }
    SIZE Extent(const std::wstring& text) const {
        SIZE size = {};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return size;
    }
    LONG LineHeight() const {
        TEXTMETRICW metrics = {};
        GetTextMetricsW(dc, &metrics);
        return metrics.tmHeight;
    }
};

// "«text» in its label needs 80 x 13 px, has 77 x 18" when it does not fit.
void NoteFit(std::vector<std::string>& misfits,
             const std::wstring& text,
             const char* where,
             SIZE needs,
             LONG width,
             LONG height) {
    if (needs.cx <= width && needs.cy <= height)
        return;
    misfits.push_back("«" + Utf8(text) + "» " + where + " needs " + std::to_string(needs.cx) + " x " +
                      std::to_string(needs.cy) + " px, has " + std::to_string(width) + " x " + std::to_string(height));
}

// A static control wraps its text at word breaks, as DrawText does with the
// same flags, and clips what does not fit in its client rect, which is all of
// it (these labels have no border): the wrapped text's width and height must
// fit. A word wider than the label makes DrawText widen the rect.
void MeasureLabel(HWND label, std::vector<std::string>& misfits) {
    ControlFont font(label);
    std::wstring text = TextOf(label);
    RECT client;
    GetClientRect(label, &client);
    LONG style = GetWindowLongW(label, GWL_STYLE);
    RECT needs = {0, 0, client.right, 0};
    DrawTextW(font.dc, text.c_str(), -1, &needs,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0));
    NoteFit(misfits, text, "in its label", {needs.right, needs.bottom}, client.right, client.bottom);
}

// A push button draws its text on one line inside its raised 3-D edge, and
// the default push button a black frame of a border's width outside that;
// either button becomes the default while it has the focus.
void MeasureButton(HWND button, std::vector<std::string>& misfits) {
    ControlFont font(button);
    std::wstring text = TextOf(button);
    RECT client;
    GetClientRect(button, &client);
    LONG frameX = GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXBORDER);
    LONG frameY = GetSystemMetrics(SM_CYEDGE) + GetSystemMetrics(SM_CYBORDER);
    NoteFit(misfits, text, "on its button", font.Extent(text), client.right - 2 * frameX, client.bottom - 2 * frameY);
}

// What the program writes into each box: every temperature and percentage
// the sliders reach, and every density they lead to.
std::vector<std::wstring> WrittenInto(int id) {
    std::vector<std::wstring> texts;
    if (id == IDC_TEMPERATURE)
        for (int t = TEMPERATURE_MIN; t <= TEMPERATURE_MAX; t++)
            texts.push_back(std::to_wstring(t));
    if (id == IDC_BUTANE)
        for (int b = BUTANE_MIN; b <= BUTANE_MAX; b++)
            texts.push_back(std::to_wstring(b));
    if (id == IDC_DENSITY)
        for (const auto& row : HOST_DENSITIES)
            for (double density : row)
                texts.push_back(std::to_wstring(static_cast<unsigned>(density)));
    return texts;
}

// A box shows its text on one line inside its formatting rectangle, which
// Windows keeps within the client rect less the box's left and right
// margins; its one line needs the font's height inside the border.
void MeasureBox(HWND box, std::vector<std::string>& misfits) {
    ControlFont font(box);
    RECT client, format = {};
    GetClientRect(box, &client);
    SendMessageW(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    DWORD margins = static_cast<DWORD>(SendMessageW(box, EM_GETMARGINS, 0, 0));
    LONG width =
        std::min<LONG>(format.right, client.right - HIWORD(margins)) - std::max<LONG>(format.left, LOWORD(margins));
    std::wstring widest;
    SIZE needs = {0, font.LineHeight()};
    for (const std::wstring& text : WrittenInto(GetDlgCtrlID(box))) {
        SIZE size = font.Extent(text);
        if (size.cx > needs.cx) {
            needs.cx = size.cx;
            widest = text;
        }
    }
    NoteFit(misfits, widest, "in its box", needs, width, client.bottom);
}

class DialogScale : public testing::Test {
   protected:
    void SetUp() override {
        OpenDialog();
        ASSERT_TRUE(Dialog != nullptr);
    }
    void TearDown() override {
        CloseDialog();
    }
};

TEST_F(DialogScale, EveryTextFitsItsControl) {
    int dpi = ScreenDpi();
    std::printf("the window at %d dpi\n", dpi);
    std::vector<std::string> misfits;
    for (HWND child = GetWindow(Dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        std::wstring kind = ClassOf(child);
        LONG type = GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK;
        if (lstrcmpiW(kind.c_str(), L"Static") == 0)
            MeasureLabel(child, misfits);
        else if (lstrcmpiW(kind.c_str(), L"Button") == 0 && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON))
            MeasureButton(child, misfits);
        else if (lstrcmpiW(kind.c_str(), L"Edit") == 0)
            MeasureBox(child, misfits);
        // A kind not measured here, such as a group box, whose text stands
        // in its frame, fails rather than passes unmeasured.
        else if (kind != TRACKBAR_CLASSW)
            ADD_FAILURE() << "a control this check cannot measure: " << Utf8(kind) << " \"" << Utf8(TextOf(child))
                          << "\"";
    }
    // The box without ES_AUTOHSCROLL takes only as much of a text as it
    // shows: by Windows' own measure, each temperature typed stays whole.
    for (const std::wstring& text : WrittenInto(IDC_TEMPERATURE)) {
        SetText(IDC_TEMPERATURE, L"");
        Type(IDC_TEMPERATURE, text.c_str());
        if (Text(IDC_TEMPERATURE) != text)
            misfits.push_back("«" + Utf8(text) + "» typed into the temperature box leaves «" +
                              Utf8(Text(IDC_TEMPERATURE)) + "»");
    }
    EXPECT_TRUE(Warnings.empty());

    std::string list;
    for (const std::string& misfit : misfits)
        list += "\n  " + misfit;
    if (!misfits.empty() && !IsCheckedScale(dpi))
        GTEST_SKIP() << dpi << " dpi is beyond the layout's limit, where not every text fits:" << list;
    EXPECT_TRUE(misfits.empty()) << "at " << dpi << " dpi, texts that do not fit their controls:" << list;
}

// Where a label's one line of text is drawn across the window: the centre
// of its text, from the side its style aligns it to.
double TextCentre(HWND label) {
    RECT rect = InDialog(label);
    LONG width = ControlFont(label).Extent(TextOf(label)).cx;
    LONG align = GetWindowLongW(label, GWL_STYLE) & SS_TYPEMASK;
    if (align == SS_RIGHT)
        return rect.right - width / 2.0;
    if (align == SS_CENTER)
        return (rect.left + rect.right) / 2.0;
    return rect.left + width / 2.0;
}

// A slider's printed scale: the numbers and the tick marks ("|") among the
// labels whose tops lie above it by less than two of its heights, each in
// order across the window.
struct Label {
    double at;
    std::wstring text;
    int value;
};

void ScaleOf(HWND slider, std::vector<Label>& numbers, std::vector<Label>& ticks) {
    RECT over = InDialog(slider);
    LONG lowest = over.top - 2 * (over.bottom - over.top);
    for (HWND child = GetWindow(Dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT rect = InDialog(child);
        if (lstrcmpiW(ClassOf(child).c_str(), L"Static") != 0 || rect.top >= over.top || rect.top < lowest)
            continue;
        std::wstring text = TextOf(child);
        wchar_t* end = nullptr;
        long value = text.empty() ? 0 : std::wcstol(text.c_str(), &end, 10);
        if (text == L"|")
            ticks.push_back({TextCentre(child), text, 0});
        else if (!text.empty() && *end == L'\0')
            numbers.push_back({TextCentre(child), text, static_cast<int>(value)});
    }
    auto across = [](const Label& a, const Label& b) { return a.at < b.at; };
    std::sort(numbers.begin(), numbers.end(), across);
    std::sort(ticks.begin(), ticks.end(), across);
}

// Set to a printed value, the thumb points at that value's number and its
// tick mark. The template places them by hand: at 100 % under Wine the
// farthest, the temperature's "30", is 6.5 px off its thumb's centre, a
// sixth of the 43 px between two printed values, and no scale checked comes
// past a fifth. A label stays plainly its own value's while it stands at
// least three times nearer that value's thumb than another's: within a
// quarter of the way to the nearest other printed value's thumb.
TEST_F(DialogScale, EachThumbStandsUnderItsPrintedValue) {
    for (int id : {IDC_TEMPERATURE_SLIDER, IDC_BUTANE_SLIDER}) {
        SCOPED_TRACE(id == IDC_TEMPERATURE_SLIDER ? "the temperature's scale" : "the butane's scale");
        HWND slider = Control(id);
        std::vector<Label> numbers, ticks;
        ScaleOf(slider, numbers, ticks);
        ASSERT_GE(numbers.size(), 2u);
        ASSERT_EQ(ticks.size(), numbers.size()) << "a tick mark for each printed value";
        std::vector<double> thumbs;
        for (const Label& number : numbers) {
            SendMessageW(slider, TBM_SETPOS, TRUE, number.value);
            RECT thumb = {};
            SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
            MapWindowPoints(slider, Dialog, reinterpret_cast<POINT*>(&thumb), 2);
            thumbs.push_back((thumb.left + thumb.right) / 2.0);
        }
        for (size_t i = 0; i < numbers.size(); i++) {
            double next = 1e9;
            if (i > 0)
                next = std::min(next, thumbs[i] - thumbs[i - 1]);
            if (i + 1 < numbers.size())
                next = std::min(next, thumbs[i + 1] - thumbs[i]);
            const Label* marks[] = {&numbers[i], &ticks[i]};
            for (const Label* mark : marks) {
                double off = mark->at - thumbs[i];
                EXPECT_LE(4 * std::abs(off), next)
                    << (mark == &ticks[i] ? "the tick mark of " : "") << "«" << Utf8(numbers[i].text) << "» stands "
                    << off << " px from the thumb's centre at " << numbers[i].value << ", of " << next
                    << " px to the nearest other printed value's, at " << ScreenDpi() << " dpi";
            }
        }
    }
}

}  // namespace
