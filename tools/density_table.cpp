// Writes the densities of every input the window takes, as the build
// machine's own compiler computes them from the model's sources, into a
// header for the Windows tests: each of its cells must come out of the
// Windows build bit for bit, whatever that build's arithmetic. Compiled with
// the flags the model has everywhere (no fused multiply-add), and run, by the
// Windows build itself (tests/windows).
//
// usage: density_table OUTPUT.h
#include <cstdio>

#include "density_model.h"
#include "input_rules.h"

int main(int argc, char** argv) {
    std::FILE* out = argc == 2 ? std::fopen(argv[1], "w") : nullptr;
    if (!out) {
        std::fprintf(stderr, "usage: density_table OUTPUT.h (a file it can write)\n");
        return 2;
    }
    std::fprintf(out, "// The build machine's MixtureDensity(t, b / 100.0), written by tools/density_table.cpp.\n");
    std::fprintf(out, "const int HOST_TEMPERATURES = %d, HOST_BUTANE_STEPS = %d;\n",
                 TEMPERATURE_MAX - TEMPERATURE_MIN + 1, BUTANE_MAX - BUTANE_MIN + 1);
    std::fprintf(out, "const double HOST_DENSITIES[HOST_TEMPERATURES][HOST_BUTANE_STEPS] = {\n");
    for (int t = TEMPERATURE_MIN; t <= TEMPERATURE_MAX; t++) {
        std::fprintf(out, "    {");
        for (int b = BUTANE_MIN; b <= BUTANE_MAX; b++)
            std::fprintf(out, "%a,", MixtureDensity(t, b / 100.0));
        std::fprintf(out, "},\n");
    }
    std::fprintf(out, "};\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
