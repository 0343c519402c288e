#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>

#include "input_rules.h"

namespace {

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

// Instants whose local date, in every time zone from UTC-12 to UTC+14, falls
// in the same month: noon UTC in mid-month, 14:00 UTC on a first day, 05:00
// UTC on a last day. Past January 2038, where a 32-bit time_t has run out.
TEST(MonthOfInstant, IsRightToTheYear3000) {
    const struct {
        long long instant;
        int month;
        const char* date;
    } cases[] = {
        {129600, 1, "1970-01-02"},      {1768478400, 1, "2026-01-15"},   {1771156800, 2, "2026-02-15"},
        {1773576000, 3, "2026-03-15"},  {1776254400, 4, "2026-04-15"},   {1778846400, 5, "2026-05-15"},
        {1781524800, 6, "2026-06-15"},  {1784116800, 7, "2026-07-15"},   {1786795200, 8, "2026-08-15"},
        {1789473600, 9, "2026-09-15"},  {1792065600, 10, "2026-10-15"},  {1794744000, 11, "2026-11-15"},
        {1797336000, 12, "2026-12-15"}, {2147515200, 1, "2038-01-19"},   {2151064800, 3, "2038-03-01"},
        {4118133600, 7, "2100-07-01"},  {32503611600, 12, "2999-12-31"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MonthOfInstant(c.instant), c.month) << c.date;
}

// The zone the C library converts to, set through TZ as on every platform
// here: glibc and Windows' C library both read "MSK-3" as three hours east of
// UTC and "EST5" as five hours west (the hours to add to local time to get
// UTC), with no daylight saving time. The zone the process had is put back
// afterwards, or none.
class FixedZone : public testing::Test {
   protected:
    void SetUp() override {
        const char* zone = std::getenv("TZ");
        hadZone = zone != nullptr;
        if (zone)
            savedZone = zone;
    }
    void TearDown() override {
        SetZone(hadZone ? savedZone.c_str() : nullptr);
    }
    // nullptr removes the variable, and the system's own zone applies again.
    static void SetZone(const char* zone) {
#ifdef _WIN32
        // Windows' C library keeps the string it is given in its environment;
        // these are never freed.
        static std::set<std::string> entries;
        const std::string& entry = *entries.insert(std::string("TZ=") + (zone ? zone : "")).first;
        _putenv(entry.c_str());
        _tzset();
#else
        if (zone)
            setenv("TZ", zone, 1);
        else
            unsetenv("TZ");
        tzset();
#endif
    }
    // Whether the library took the zone: two days after the epoch, 00:00 UTC,
    // must be that many hours off midnight.
    static bool ZoneTaken(int hoursEast) {
        std::time_t instant = 2 * 86400;
        const std::tm* local = std::localtime(&instant);
        return local && local->tm_hour == (24 + hoursEast) % 24 && local->tm_mday == (hoursEast < 0 ? 2 : 3);
    }
    bool hadZone = false;
    std::string savedZone;
};

// A user east of UTC just after midnight on the first of a month, and one
// west of it just before midnight on the last, already or still have the
// month that UTC does not: the start temperature follows the local calendar.
TEST_F(FixedZone, MonthTurnsAtLocalMidnight) {
    const struct {
        const char* zone;
        int hoursEast;
        long long midnight;  // local midnight on the first of the month
        int month;           // that month
        const char* date;
    } cases[] = {
        {"MSK-3", 3, 1772312400, 3, "2026-03-01"},  {"MSK-3", 3, 1798750800, 1, "2027-01-01"},
        {"MSK-3", 3, 2208978000, 1, "2040-01-01"},  {"EST5", -5, 1775019600, 4, "2026-04-01"},
        {"EST5", -5, 1793509200, 11, "2026-11-01"}, {"EST5", -5, 2214190800, 3, "2040-03-01"},
    };
    for (const auto& c : cases) {
        SetZone(c.zone);
        if (!ZoneTaken(c.hoursEast))
            GTEST_SKIP() << "this C library does not take TZ=" << c.zone
                         << ", so no zone but the system's can be tried";
        const int previous = c.month == 1 ? 12 : c.month - 1;
        for (long long offset : {-60LL, -1LL, 0LL, 1LL, 60LL})
            EXPECT_EQ(MonthOfInstant(c.midnight + offset), offset < 0 ? previous : c.month)
                << "TZ=" << c.zone << ", " << offset << " s from local midnight on " << c.date;
    }
}

// The texts the user reads, as UTF-8 in every build.
TEST(WarningTexts, AreTheRussianTexts) {
    EXPECT_STREQ(TOO_HOT_WARNING,
                 "\xD0\xA1\xD0\xBB\xD0\xB8\xD1\x88\xD0\xBA\xD0\xBE\xD0\xBC \xD0\xB6\xD0\xB0\xD1\x80\xD0\xBA\xD0\xBE!");
    EXPECT_STREQ(TOO_HOT_WARNING, "Слишком жарко!");
    EXPECT_STREQ(TOO_COLD_WARNING, "Слишком холодно!");
    EXPECT_STREQ(BUTANE_WARNING, "Неправильное содержание пропана!");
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

// The one rule behind both inputs, on ranges the program does not use: a
// single value, and the int's own ends, where nothing lies beyond.
TEST(InputChecks, RangeRuleNamesTheSideAndItsBound) {
    static const char HIGH[] = "high";
    static const char LOW[] = "low";
    const struct {
        int value, low, high;
        const char* warning;  // nullptr: accepted
        int bound;
    } cases[] = {
        {7, 7, 7, nullptr, 0},
        {8, 7, 7, HIGH, 7},
        {6, 7, 7, LOW, 7},
        {INT_MAX, INT_MIN, INT_MAX, nullptr, 0},
        {INT_MIN, INT_MIN, INT_MAX, nullptr, 0},
        {INT_MAX, -5, -1, HIGH, -1},
        {INT_MIN, 1, 5, LOW, 1},
        {0, -5, -1, HIGH, -1},
    };
    for (const auto& c : cases) {
        int bound = 12345;
        const char* warning = CheckRange(c.value, c.low, c.high, HIGH, LOW, &bound);
        EXPECT_EQ(warning, c.warning) << c.value << " in " << c.low << ".." << c.high;
        EXPECT_EQ(bound, c.warning ? c.bound : 12345) << c.value << " in " << c.low << ".." << c.high;
    }
}

// A number is spaces, an optional minus sign, digits and spaces, nothing
// else; every other text reads as 0, and numbers beyond an int reach its ends.
TEST(ReadWholeNumber, OneRuleForEveryBox) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"0", 0},
        {"45", 45},
        {"-45", -45},
        {"007", 7},
        {"-0", 0},
        {"  17", 17},
        {" -5", -5},
        {"12  ", 12},
        {"  -3  ", -3},
        {"", 0},
        {" ", 0},
        {"-", 0},
        {"abc", 0},
        {"45a", 0},
        {"4a5", 0},
        {"+5", 0},
        {"- 5", 0},
        {"--5", 0},
        {"\t5", 0},
        {"5\t", 0},
        {"1e3", 0},
        {"0x10", 0},
        {"1 2", 0},
        {"\xD0\x96", 0},
        {"5\x7F", 0},
        {"2147483646", 2147483646},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", INT_MAX},
        {"-2147483649", INT_MIN},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"  99999999999999999999999999 ", INT_MAX},
        {"99999999999a", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadWholeNumber(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
