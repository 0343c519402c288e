// The model on this build's arithmetic against the build machine's, computed
// from the same sources in the same build (tools/density_table.cpp).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iomanip>

#include "density_model.h"
#include "density_table.h"
#include "input_rules.h"

namespace {

std::uint64_t Bits(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Every build, whatever its processor's arithmetic, gives the host's doubles:
// near is not enough where a last bit can carry a density over a whole number.
// The x87's 64-bit precision, where a program's startup left it, moves the
// last bits of most cells.
TEST(MixtureDensity, WholeInputGridIsTheHostsBitForBit) {
    int differing = 0;
    testing::Message firstCells;
    for (int row = 0; row < HOST_TEMPERATURES; row++) {
        for (int b = 0; b < HOST_BUTANE_STEPS; b++) {
            int t = TEMPERATURE_MIN + row;
            double density = MixtureDensity(t, (BUTANE_MIN + b) / 100.0);
            double host = HOST_DENSITIES[row][b];
            if (Bits(density) != Bits(host) && ++differing <= 5)
                firstCells << "\n  " << t << " C, " << BUTANE_MIN + b << " %: " << std::hex << Bits(density)
                           << " instead of " << Bits(host) << std::dec << std::setprecision(17) << " (" << density
                           << " instead of " << host << ")";
        }
    }
    EXPECT_EQ(differing, 0) << "cells that differ from the host's, the first of them:" << firstCells;
}

}  // namespace
