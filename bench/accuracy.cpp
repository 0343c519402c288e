// The model beside reference saturated-liquid densities of the pure fluids
// from the reference equations of state: Lemmon et al. (2009) for propane,
// Bücker and Wagner (2006) for n-butane. Prints a Markdown table.
#include <cstdio>

#include "density_model.h"

int main() {
    const struct {
        int temperature;
        double propane;
        double butane;
    } references[] = {
        {-40, 578.43, 641.88},
        {0, 528.59, 600.73},
        {20, 500.06, 578.59},
        {40, 467.46, 554.92},
    };
    std::printf("| °C | propane, reference | model | deviation | n-butane, reference | model | deviation |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const auto& r : references) {
        double propane = MixtureDensity(r.temperature, 0.0);
        double butane = MixtureDensity(r.temperature, 1.0);
        std::printf("| %d | %.2f | %.2f | %+.2f %% | %.2f | %.2f | %+.2f %% |\n", r.temperature, r.propane, propane,
                    100.0 * (propane - r.propane) / r.propane, r.butane, butane,
                    100.0 * (butane - r.butane) / r.butane);
    }
    return 0;
}
