#include <gtest/gtest.h>

#include <iconv.h>

#include <climits>
#include <string>

#include "input_rules.h"

namespace {

// The warnings as a user reads them, converted by the C library rather than
// copied from the program's byte strings.
std::string ToWindows1251(const std::string& utf8) {
    iconv_t cd = iconv_open("CP1251", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return "<no CP1251 converter>";
    std::string in = utf8;
    std::string out(in.size(), '\0');
    char* inPtr = &in[0];
    char* outPtr = &out[0];
    size_t inLeft = in.size(), outLeft = out.size();
    size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (done == static_cast<size_t>(-1) || inLeft != 0)
        return "<conversion failed>";
    out.resize(out.size() - outLeft);
    return out;
}

TEST(SeasonalTemperature, EveryMonth) {
    const int expected[12] = {-20, -20, -15, -5, 15, 25, 25, 20, 15, 5, 0, -15};
    for (int month = 1; month <= 12; month++)
        EXPECT_EQ(SeasonalTemperature(month), expected[month - 1]) << "month " << month;
}

TEST(SeasonalTemperature, CurrentMonthIsACalendarMonth) {
    int month = CurrentMonth();
    EXPECT_GE(month, 1);
    EXPECT_LE(month, 12);
}

TEST(WarningTexts, AreTheRussianTextsInWindows1251) {
    EXPECT_EQ(std::string(TOO_HOT_WARNING), ToWindows1251("Слишком жарко!"));
    EXPECT_EQ(std::string(TOO_COLD_WARNING), ToWindows1251("Слишком холодно!"));
    EXPECT_EQ(std::string(BUTANE_WARNING), ToWindows1251("Неправильное содержание пропана!"));
}

TEST(InputChecks, LimitsAreInclusiveAndBeyondThemIsTheBound) {
    const struct {
        const char* (*check)(int, int*);
        int value;
        const char* warning;  // nullptr: accepted
        int bound;
    } cases[] = {
        {CheckTemperature, 40, nullptr, 0},
        {CheckTemperature, -40, nullptr, 0},
        {CheckTemperature, 0, nullptr, 0},
        {CheckTemperature, 41, TOO_HOT_WARNING, 40},
        {CheckTemperature, -41, TOO_COLD_WARNING, -40},
        {CheckTemperature, 1000, TOO_HOT_WARNING, 40},
        {CheckTemperature, INT_MAX, TOO_HOT_WARNING, 40},
        {CheckTemperature, INT_MIN, TOO_COLD_WARNING, -40},
        {CheckButane, 100, nullptr, 0},
        {CheckButane, 0, nullptr, 0},
        {CheckButane, 60, nullptr, 0},
        {CheckButane, 101, BUTANE_WARNING, 100},
        {CheckButane, 1000, BUTANE_WARNING, 100},
        {CheckButane, -1, BUTANE_WARNING, 0},  // below the digits-only box's range: pasted
        {CheckButane, INT_MIN, BUTANE_WARNING, 0},
    };
    for (const auto& c : cases) {
        const char* name = c.check == CheckTemperature ? "temperature " : "butane ";
        int bound = 12345;
        const char* warning = c.check(c.value, &bound);
        EXPECT_EQ(warning, c.warning) << name << c.value;
        EXPECT_EQ(bound, c.warning ? c.bound : 12345) << name << c.value;
    }
}

TEST(OverflowDirection, NumbersAtOrBeyondTheIntsEnds) {
    const struct {
        const char* text;
        int direction;
    } cases[] = {
        {"99999999999", 1},
        {"-99999999999", -1},
        {"+99999999999", 1},
        {"  99999999999 ", 1},
        {"2147483647", 1},
        {"-2147483648", -1},
        {"2147483646", 0},
        {"-2147483647", 0},
        {"99999999999abc", 1},
        {"\t-99999999999999999999999", -1},
        {"", 0},
        {"-", 0},
        {"abc", 0},
        {"4a", 0},
        {"- 99999999999", 0},
        {"--99999999999", 0},
        {"45", 0},
        {"-45", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OverflowDirection(c.text), c.direction) << '"' << c.text << '"';
}

}  // namespace
