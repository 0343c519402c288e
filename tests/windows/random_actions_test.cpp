// Random user actions on the real dialog: typing, pasting, sliders, focus and
// calculations in any order. After every action the window must keep its
// promises. The seed is printed; LPG_SEED=N replays a run, LPG_ACTIONS=N
// changes its length.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <random>
#include <string>

#include "density_model.h"
#include "dialog_driver.h"
#include "resource_ids.h"

namespace {

unsigned long EnvNumber(const char* name, unsigned long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoul(text, nullptr, 10) : fallback;
}

// A box's text that is a whole number and nothing else: spaces, an optional
// minus sign, digits, spaces. Written apart from the program's own reading.
bool IsNumber(const std::wstring& text, long long* value) {
    size_t first = text.find_first_not_of(L' ');
    size_t last = text.find_last_not_of(L' ');
    if (first == std::wstring::npos)
        return false;
    std::wstring core = text.substr(first, last - first + 1);
    bool negative = core[0] == L'-';
    std::wstring digits = negative ? core.substr(1) : core;
    if (digits.empty() || digits.find_first_not_of(L"0123456789") != std::wstring::npos)
        return false;
    long long magnitude = digits.size() > 12 ? 999999999999LL : std::stoll(digits);
    *value = negative ? -magnitude : magnitude;
    return true;
}

// What the program reads from a box: the number, or 0 for any other text.
long long Reading(int id) {
    long long value;
    return IsNumber(Text(id), &value) ? value : 0;
}

int Clamp(long long value, int low, int high) {
    return value < low ? low : value > high ? high : static_cast<int>(value);
}

const wchar_t* const PASTES[] = {
    L"-5",  L"99999999999", L"-99999999999", L"2147483647", L"-2147483648", L"4294967296", L"abc",
    L"",    L" 17",         L"100",          L"101",        L"-0",          L"40",         L"-40",
    L"41",  L"-41",         L"1e3",          L"12abc",      L"007",         L"+30",        L"-",
    L"  ",  L"--5",         L"0x10",         L"55555",      L"\t5",         L"5 ",         L"- 5",
    L"45a", L"Ж",           L"1а",           L"Э5",         L"Р5",          L"-Р5",
};
// Among the letters, Cyrillic ones whose low byte alone would be a digit (а,
// U+0430), a minus (Э, U+042D) or a space (Р, U+0420).
const wchar_t TYPED[] = L"0123456789-ab \bЖаЭР";
const int FOCUS_TARGETS[] = {IDOK, IDC_TEMPERATURE, IDC_BUTANE, IDC_DENSITY, IDC_TEMPERATURE_SLIDER, IDC_BUTANE_SLIDER};
const UINT SLIDER_KEYS[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT, VK_HOME, VK_END};

class Session {
   public:
    explicit Session(unsigned seed) : random_(seed) {}

    // One random action; returns what it did, for the log.
    std::string Act() {
        int box = Pick(2) ? IDC_TEMPERATURE : IDC_BUTANE;
        int slider = box == IDC_TEMPERATURE ? IDC_TEMPERATURE_SLIDER : IDC_BUTANE_SLIDER;
        temperatureBefore_ = Text(IDC_TEMPERATURE);
        butaneBefore_ = Text(IDC_BUTANE);
        densityBefore_ = Text(IDC_DENSITY);
        kind_ = OTHER;
        switch (Pick(8)) {
            case 0:
            case 1: {
                kind_ = EDIT;
                wchar_t ch = TYPED[Pick(std::size(TYPED) - 1)];
                TypeChar(box, ch);
                return Name(box) + " typed " + std::to_string(static_cast<unsigned>(ch));
            }
            case 2: {
                kind_ = EDIT;
                size_t which = Pick(std::size(PASTES));
                Paste(box, PASTES[which]);
                return Name(box) + " pasted text " + std::to_string(which);
            }
            case 3: {
                int code = Pick(TB_ENDTRACK + 1);
                int pos = Pick(221) - 110;  // beyond both sliders' ranges too
                SendMessageW(Control(slider), TBM_SETPOS, TRUE, pos);
                SendMessageW(Dialog, WM_HSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(Control(slider)));
                return Name(slider) + " scrolled to " + std::to_string(pos) + " with code " + std::to_string(code);
            }
            case 4: {
                UINT key = SLIDER_KEYS[Pick(std::size(SLIDER_KEYS))];
                Focus(slider);
                PressKey(key);
                return Name(slider) + " key " + std::to_string(key);
            }
            case 5: {
                int target = FOCUS_TARGETS[Pick(std::size(FOCUS_TARGETS))];
                Focus(target);
                return "focus to " + Name(target);
            }
            case 6:
                Calculate();
                kind_ = CALCULATION;
                return "calculate clicked";
            default:
                if (GetDlgCtrlID(GetFocus()) == IDCANCEL)
                    Focus(IDOK);
                PressKey(VK_RETURN);
                kind_ = CALCULATION;
                return "Enter";
        }
    }

    testing::AssertionResult Check(size_t* warningsSeen) {
        if (!IsWindow(Dialog))
            return testing::AssertionFailure() << "the window is gone";
        for (; *warningsSeen < Warnings.size(); ++*warningsSeen) {
            const Warning& w = Warnings[*warningsSeen];
            if (w.openBoxes > 1)
                return testing::AssertionFailure() << w.openBoxes << " warning boxes at once";
            if (w.text != TOO_HOT && w.text != TOO_COLD && w.text != BAD_BUTANE)
                return testing::AssertionFailure() << "an unknown warning";
            if (w.buttons != 1 || !w.exclamation || !w.title.empty())
                return testing::AssertionFailure()
                       << "a warning box without its one OK button, its icon or its empty title";
            if (!w.density.empty())
                return testing::AssertionFailure() << "the old density " << w.density << " stood beside a warning";
        }
        long long value;
        if (IsNumber(Text(IDC_TEMPERATURE), &value) && (value < -40 || value > 40))
            return testing::AssertionFailure() << "temperature box holds " << value;
        if (IsNumber(Text(IDC_BUTANE), &value) && (value < 0 || value > 100))
            return testing::AssertionFailure() << "butane box holds " << value;

        long long temperature = Reading(IDC_TEMPERATURE);
        long long butane = Reading(IDC_BUTANE);
        if (Pos(IDC_TEMPERATURE_SLIDER) != Clamp(temperature, -40, 40))
            return testing::AssertionFailure()
                   << "temperature slider at " << Pos(IDC_TEMPERATURE_SLIDER) << ", box reads " << temperature;
        if (Pos(IDC_BUTANE_SLIDER) != Clamp(butane, 0, 100))
            return testing::AssertionFailure()
                   << "butane slider at " << Pos(IDC_BUTANE_SLIDER) << ", box reads " << butane;

        // The result box is empty or shows the model's density of what the
        // boxes hold now: a calculation fills it, any change of a box's text
        // empties it, and what changes no box's text leaves it alone. Typing
        // and pasting may empty it without changing the text (the same
        // number typed over itself), as every edit does.
        std::wstring density = Text(IDC_DENSITY);
        std::wstring model = std::to_wstring(
            static_cast<unsigned>(MixtureDensity(static_cast<int>(temperature), static_cast<int>(butane) / 100.0)));
        bool changed = Text(IDC_TEMPERATURE) != temperatureBefore_ || Text(IDC_BUTANE) != butaneBefore_;
        if (!density.empty() && density != model)
            return testing::AssertionFailure() << "result box shows " << density << ", not the model's " << model;
        if (kind_ == CALCULATION && density.empty())
            return testing::AssertionFailure() << "a calculation left the result box empty";
        if (kind_ != CALCULATION && changed && !density.empty())
            return testing::AssertionFailure() << "an input box changed and the density " << density << " stayed";
        if (kind_ == OTHER && !changed && density != densityBefore_)
            return testing::AssertionFailure()
                   << "no input box changed, yet the result box went from " << densityBefore_ << " to " << density;
        return testing::AssertionSuccess();
    }

   private:
    size_t Pick(size_t n) {
        return std::uniform_int_distribution<size_t>(0, n - 1)(random_);
    }

    static std::string Name(int id) {
        switch (id) {
            case IDOK:
                return "Calculate";
            case IDC_TEMPERATURE:
                return "temperature box";
            case IDC_BUTANE:
                return "butane box";
            case IDC_DENSITY:
                return "result box";
            case IDC_TEMPERATURE_SLIDER:
                return "temperature slider";
            default:
                return "butane slider";
        }
    }

    enum Kind { EDIT, CALCULATION, OTHER };

    std::mt19937 random_;
    // What the last action was and what the three boxes showed before it.
    Kind kind_ = OTHER;
    std::wstring temperatureBefore_, butaneBefore_, densityBefore_;
};

TEST(RandomActions, WindowKeepsItsPromises) {
    unsigned seed = static_cast<unsigned>(EnvNumber("LPG_SEED", 20261218));
    unsigned long actions = EnvNumber("LPG_ACTIONS", 3000);
    std::printf("seed %u, %lu actions (LPG_SEED=%u replays this run)\n", seed, actions, seed);
    OpenDialog();
    ASSERT_TRUE(Dialog != nullptr);
    Session session(seed);
    std::deque<std::string> recent;
    size_t warningsSeen = 0;
    for (unsigned long i = 1; i <= actions; i++) {
        recent.push_back(session.Act());
        if (recent.size() > 12)
            recent.pop_front();
        testing::AssertionResult ok = session.Check(&warningsSeen);
        if (!ok) {
            std::string log;
            for (const std::string& action : recent)
                log += "\n    " + action;
            FAIL() << "after action " << i << ": " << ok.message() << "\nlast actions:" << log;
        }
    }
    std::printf("%zu warnings shown and dismissed\n", Warnings.size());
    CloseDialog();
}

}  // namespace
