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

// A box's text that is a whole number and nothing else: the limits hold for it.
bool IsNumber(const std::wstring& text, long long* value) {
    size_t i = text.find_first_not_of(L' ');
    if (i == std::wstring::npos)
        return false;
    bool negative = text[i] == L'-';
    if (text[i] == L'-' || text[i] == L'+')
        i++;
    if (i == text.size() || text.size() - i > 18)
        return false;
    long long magnitude = 0;
    for (; i < text.size(); i++) {
        if (text[i] < L'0' || text[i] > L'9')
            return false;
        magnitude = magnitude * 10 + (text[i] - L'0');
    }
    *value = negative ? -magnitude : magnitude;
    return true;
}

int Clamp(long long value, int low, int high) {
    return value < low ? low : value > high ? high : static_cast<int>(value);
}

const char* const PASTES[] = {
    "-5",  "99999999999", "-99999999999", "2147483647", "-2147483648", "4294967296", "abc", "",      " 17", "100",
    "101", "-0",          "40",           "-40",        "41",          "-41",        "1e3", "12abc", "007", "+30",
    "-",   "  ",          "--5",          "0x10",       "55555",
};
const char TYPED[] = "0123456789-ab \b";
const int FOCUS_TARGETS[] = {IDOK, IDC_TEMPERATURE, IDC_BUTANE, IDC_DENSITY, IDC_TEMPERATURE_SLIDER, IDC_BUTANE_SLIDER};
const UINT SLIDER_KEYS[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT, VK_HOME, VK_END};

class Session {
   public:
    explicit Session(unsigned seed) : random_(seed) {}

    // One random action; returns what it did, for the log.
    std::string Act() {
        int box = Pick(2) ? IDC_TEMPERATURE : IDC_BUTANE;
        int slider = box == IDC_TEMPERATURE ? IDC_TEMPERATURE_SLIDER : IDC_BUTANE_SLIDER;
        calculated_ = false;
        switch (Pick(8)) {
            case 0:
            case 1: {
                char ch = TYPED[Pick(sizeof TYPED - 1)];
                TypeChar(box, ch);
                return Name(box) + " typed '" + (ch == '\b' ? std::string("\\b") : std::string(1, ch)) + "'";
            }
            case 2: {
                const char* text = PASTES[Pick(std::size(PASTES))];
                Paste(box, text);
                return Name(box) + " pasted \"" + text + "\"";
            }
            case 3: {
                int code = Pick(TB_ENDTRACK + 1);
                int pos = Pick(221) - 110;  // beyond both sliders' ranges too
                SendMessageA(Control(slider), TBM_SETPOS, TRUE, pos);
                SendMessageA(Dialog, WM_HSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(Control(slider)));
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
                calculated_ = true;
                return "calculate clicked";
            default:
                if (GetDlgCtrlID(GetFocus()) == IDCANCEL)
                    Focus(IDOK);
                PressKey(VK_RETURN);
                calculated_ = true;
                return "Enter";
        }
    }

    testing::AssertionResult Check(size_t* warningsSeen) {
        if (!IsWindow(Dialog))
            return testing::AssertionFailure() << "the window is gone";
        DWORD_PTR answer;
        if (!SendMessageTimeoutA(Dialog, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer))
            return testing::AssertionFailure() << "the window does not answer";
        for (; *warningsSeen < Warnings.size(); ++*warningsSeen) {
            const Warning& w = Warnings[*warningsSeen];
            if (w.openBoxes > 1)
                return testing::AssertionFailure() << w.openBoxes << " warning boxes at once";
            if (w.text != TOO_HOT && w.text != TOO_COLD && w.text != BAD_BUTANE)
                return testing::AssertionFailure() << "an unknown warning";
        }
        long long value;
        if (IsNumber(Text(IDC_TEMPERATURE), &value) && (value < -40 || value > 40))
            return testing::AssertionFailure() << "temperature box holds " << value;
        if (IsNumber(Text(IDC_BUTANE), &value) && (value < 0 || value > 100))
            return testing::AssertionFailure() << "butane box holds " << value;

        int temperature = static_cast<int>(GetDlgItemInt(Dialog, IDC_TEMPERATURE, nullptr, TRUE));
        UINT butane = GetDlgItemInt(Dialog, IDC_BUTANE, nullptr, FALSE);
        if (Pos(IDC_TEMPERATURE_SLIDER) != Clamp(temperature, -40, 40))
            return testing::AssertionFailure()
                   << "temperature slider at " << Pos(IDC_TEMPERATURE_SLIDER) << ", box reads " << temperature;
        if (Pos(IDC_BUTANE_SLIDER) != Clamp(static_cast<int>(butane), 0, 100))
            return testing::AssertionFailure()
                   << "butane slider at " << Pos(IDC_BUTANE_SLIDER) << ", box reads " << butane;
        if (calculated_) {
            std::wstring shown = std::to_wstring(static_cast<unsigned>(MixtureDensity(temperature, butane / 100.0)));
            if (Text(IDC_DENSITY) != shown)
                return testing::AssertionFailure() << "density box does not show the model's value";
        }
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

    std::mt19937 random_;
    bool calculated_ = false;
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
