// The model's cost per call and over the whole input grid, beside Horner's
// form of the same polynomials: the least work any evaluation must do.
#include <benchmark/benchmark.h>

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

}  // namespace

// Each fifteen times over, for the spread that bench_report.py prints.
int main(int argc, char** argv) {
    const struct {
        const char* name;
        void (*run)(benchmark::State&);
    } benchmarks[] = {
        {"MixtureDensity per call", PerCall<MixtureDensity>},
        {"Horner per call", PerCall<HornerDensity>},
        {"MixtureDensity grid", WholeGrid<MixtureDensity>},
        {"Horner grid", WholeGrid<HornerDensity>},
    };
    for (const auto& b : benchmarks)
        benchmark::RegisterBenchmark(b.name, b.run)->Repetitions(15)->MinTime(0.2);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
