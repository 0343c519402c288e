#include "input_rules.h"

#include <climits>
#include <ctime>

// The warnings go to the narrow-character message box, so they are stored as
// Windows-1251 bytes; the Russian text stands beside each.
const char TOO_HOT_WARNING[] = "\xD1\xEB\xE8\xF8\xEA\xEE\xEC \xE6\xE0\xF0\xEA\xEE!";  // Слишком жарко!
const char TOO_COLD_WARNING[] = "\xD1\xEB\xE8\xF8\xEA\xEE\xEC \xF5\xEE\xEB\xEE\xE4\xED\xEE!";  // Слишком холодно!
const char BUTANE_WARNING[] =  // Неправильное содержание пропана!
    "\xCD\xE5\xEF\xF0\xE0\xE2\xE8\xEB\xFC\xED\xEE\xE5 \xF1\xEE\xE4\xE5\xF0\xE6\xE0\xED\xE8\xE5 "
    "\xEF\xF0\xEE\xEF\xE0\xED\xE0!";

// A typical temperature of liquid gas in storage for each calendar month, so
// that most users can calculate without touching the temperature at all.
static const int SEASONAL_TEMPERATURE[12] = {-20, -20, -15, -5, 15, 25, 25, 20, 15, 5, 0, -15};

int SeasonalTemperature(int month) {
    if (month < 1 || month > 12)
        return 0;
    return SEASONAL_TEMPERATURE[month - 1];
}

int CurrentMonth() {
    std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    if (!local)
        return 1;
    return local->tm_mon + 1;
}

// Returns the warning to show, or nullptr when the value is within the limits.
// On a warning *bound receives the limit that replaces the value.
const char* CheckTemperature(int temperature, int* bound) {
    if (temperature > TEMPERATURE_MAX) {
        *bound = TEMPERATURE_MAX;
        return TOO_HOT_WARNING;
    }
    if (temperature < TEMPERATURE_MIN) {
        *bound = TEMPERATURE_MIN;
        return TOO_COLD_WARNING;
    }
    return nullptr;
}

// The digits-only box keeps typed minus signs out but not pasted ones, and a
// negative content would feed the model a meaningless fraction, so the lower
// limit is checked as well.
const char* CheckButane(int butane, int* bound) {
    if (butane > BUTANE_MAX) {
        *bound = BUTANE_MAX;
        return BUTANE_WARNING;
    }
    if (butane < BUTANE_MIN) {
        *bound = BUTANE_MIN;
        return BUTANE_WARNING;
    }
    return nullptr;
}

// The platform reads a number too long for an int as "no number", which would
// let a pasted 99999999999 pass as 0. Called for a text the platform refused:
// +1 when the text starts, after white space and a sign, with a number at or
// beyond the int's upper end (some platforms refuse INT_MAX itself), -1 for one
// at or beyond the lower end, 0 when it starts with no number or a small one.
int OverflowDirection(const char* text) {
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        p++;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    if (*p < '0' || *p > '9')
        return 0;
    const long long beyond = 10000000000LL;  // more than any int; stops the sum from overflowing
    long long magnitude = 0;
    for (; *p >= '0' && *p <= '9' && magnitude < beyond; p++)
        magnitude = magnitude * 10 + (*p - '0');
    if (!negative && magnitude >= INT_MAX)
        return 1;
    if (negative && -magnitude <= INT_MIN)
        return -1;
    return 0;
}
