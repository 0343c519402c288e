// libFuzzer over the input rules and the model, for any int and any text:
// no undefined behaviour, and every decision consistent with the limits.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "density_model.h"
#include "input_rules.h"

static void Require(bool condition) {
    if (!condition)
        __builtin_trap();
}

static void CheckTemperatureDecision(int value) {
    int bound = 12345;
    const char* warning = CheckTemperature(value, &bound);
    if (value > TEMPERATURE_MAX)
        Require(warning == TOO_HOT_WARNING && bound == TEMPERATURE_MAX);
    else if (value < TEMPERATURE_MIN)
        Require(warning == TOO_COLD_WARNING && bound == TEMPERATURE_MIN);
    else
        Require(warning == nullptr && bound == 12345);
}

static void CheckButaneDecision(int value) {
    int bound = 12345;
    const char* warning = CheckButane(value, &bound);
    if (value > BUTANE_MAX)
        Require(warning == BUTANE_WARNING && bound == BUTANE_MAX);
    else if (value < BUTANE_MIN)
        Require(warning == BUTANE_WARNING && bound == BUTANE_MIN);
    else
        Require(warning == nullptr && bound == 12345);
}

// The C library's reading of the leading number, as the reference.
static int ReferenceOverflow(const char* text) {
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(text, &end, 10);
    if (end == text)
        return 0;
    if (value >= INT_MAX)
        return 1;
    if (value <= INT_MIN)
        return -1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8)
        return 0;
    int32_t temperature, butane;
    std::memcpy(&temperature, data, 4);
    std::memcpy(&butane, data + 4, 4);

    CheckTemperatureDecision(temperature);
    CheckButaneDecision(butane);

    double density = MixtureDensity(temperature, butane / 100.0);
    bool inRange = temperature >= TEMPERATURE_MIN && temperature <= TEMPERATURE_MAX && butane >= BUTANE_MIN &&
                   butane <= BUTANE_MAX;
    if (inRange)
        Require(density >= 468.3 && density <= 643.1);

    std::string text(reinterpret_cast<const char*>(data + 8), size - 8);
    text = text.c_str();  // up to the first NUL, as a window text would be
    Require(OverflowDirection(text.c_str()) == ReferenceOverflow(text.c_str()));
    return 0;
}
