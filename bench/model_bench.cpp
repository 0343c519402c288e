// The model's cost per call and over the whole input grid, beside Horner's
// form of the same polynomials: the least work any evaluation must do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "density_model.h"

namespace {

double Horner(const double* a, int degree, double scale, double x) {
    double sum = 0.0;
    for (int i = degree; i >= 0; i--)
        sum = sum * x + a[i];
    return sum * scale;
}

double HornerDensity(int temperature, double x) {
    double c[5] = {Horner(A0, 3, 1.0, x), Horner(A1, 7, 1.0, x), Horner(A2, 7, 1.0, x), Horner(A3, 5, 1e-5, x),
                   Horner(A4, 5, 1e-6, x)};
    return Horner(c, 4, 1.0, temperature);
}

template <double (*Density)(int, double)>
void PerCall(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        int t = i % 81 - 40;
        int b = i % 101;
        benchmark::DoNotOptimize(Density(t, b / 100.0));
        i++;
    }
}

template <double (*Density)(int, double)>
void WholeGrid(benchmark::State& state) {
    for (auto _ : state) {
        double sum = 0.0;
        for (int t = -40; t <= 40; t++)
            for (int b = 0; b <= 100; b++)
                sum += Density(t, b / 100.0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 81 * 101);
}

double MinOf(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

double MaxOf(const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
}

BENCHMARK(PerCall<MixtureDensity>)
    ->Name("MixtureDensity per call")
    ->ComputeStatistics("min", MinOf)
    ->ComputeStatistics("max", MaxOf);
BENCHMARK(PerCall<HornerDensity>)
    ->Name("Horner per call")
    ->ComputeStatistics("min", MinOf)
    ->ComputeStatistics("max", MaxOf);
BENCHMARK(WholeGrid<MixtureDensity>)
    ->Name("MixtureDensity grid")
    ->ComputeStatistics("min", MinOf)
    ->ComputeStatistics("max", MaxOf);
BENCHMARK(WholeGrid<HornerDensity>)
    ->Name("Horner grid")
    ->ComputeStatistics("min", MinOf)
    ->ComputeStatistics("max", MaxOf);

}  // namespace

BENCHMARK_MAIN();
