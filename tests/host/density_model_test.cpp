#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ios>

#include "density_model.h"

namespace {

// The shown value: the integer part of the density, truncated toward zero.
unsigned ShownDensity(int temperature, int butanePercent) {
    return static_cast<unsigned>(MixtureDensity(temperature, butanePercent / 100.0));
}

struct DensityCase {
    int temperature;
    int butane;
    double density;
    unsigned shown;
};

const DensityCase DENSITY_CASES[] = {
    {0, 0, 530.27788928, 530},   {0, 100, 600.29998174, 600},   {-40, 0, 580.027458368, 580},
    {40, 0, 468.335359168, 468}, {-40, 100, 643.06281539, 643}, {40, 100, 555.14138899, 555},
    {15, 60, 553.86621753, 553}, {0, 60, 572.74016335, 572},    {-23, 51, 592.00008081, 592},
};

TEST(MixtureDensity, KnownCases) {
    for (const DensityCase& c : DENSITY_CASES) {
        SCOPED_TRACE(testing::Message() << c.temperature << " C, " << c.butane << " %");
        double density = MixtureDensity(c.temperature, c.butane / 100.0);
        EXPECT_NEAR(density, c.density, 1e-7);
        EXPECT_EQ(ShownDensity(c.temperature, c.butane), c.shown);
    }
    EXPECT_EQ(ShownDensity(25, 60), 540u);  // July's start values
}

TEST(MixtureDensity, PurePropaneCoefficientsAreFirstTableEntries) {
    MixtureDensity(0, 0.0);
    EXPECT_EQ(TemperatureCoefficients[0], 530.27788928);
    EXPECT_EQ(TemperatureCoefficients[1], -1.34174932);
    EXPECT_EQ(TemperatureCoefficients[2], -0.0063861);
    EXPECT_EQ(TemperatureCoefficients[3], -3.40012 * 1e-5);
    EXPECT_EQ(TemperatureCoefficients[4], 1.6098748 * 1e-6);
}

TEST(MixtureDensity, EveryCalculationOverwritesAllCoefficients) {
    MixtureDensity(-40, 1.0);
    double afterButane[5];
    for (int k = 0; k < 5; k++)
        afterButane[k] = TemperatureCoefficients[k];
    MixtureDensity(7, 0.0);
    MixtureDensity(-40, 1.0);
    for (int k = 0; k < 5; k++)
        EXPECT_EQ(TemperatureCoefficients[k], afterButane[k]) << "c" << k;
}

// The same model evaluated independently: extended precision, Horner's form,
// coefficients from their decimal texts.
long double ReferenceDensity(int temperature, int butanePercent) {
    static const long double TABLES[5][8] = {
        {530.27788928L, 58.23205032L, 34.55829706L, -22.76825492L},
        {-1.34174932L, 0.62948408L, -2.71402324L, 4.88379724L, -0.92015767L, -2.29779969L, -0.66625402L, 1.39162975L},
        {-0.0063861L, 0.06790229L, -0.26469742L, 0.29792229L, -0.00157654L, -0.10405411L, -0.04320309L, 0.05270386L},
        {-3.40012e-5L, 25.156e-5L, 11.00539e-5L, -268.429e-5L, 414.389e-5L, -182.71783e-5L},
        {1.6098748e-6L, -83.36745e-6L, 494.697688e-6L, -1069.5344e-6L, 1001.7695e-6L, -344.775122e-6L},
    };
    static const int DEGREES[5] = {3, 7, 7, 5, 5};
    long double x = butanePercent / 100.0L;
    long double t = temperature;
    long double density = 0.0L;
    for (int k = 4; k >= 0; k--) {
        long double c = 0.0L;
        for (int j = DEGREES[k]; j >= 0; j--)
            c = c * x + TABLES[k][j];
        density = density * t + c;
    }
    return density;
}

TEST(MixtureDensity, WholeInputGridIsBoundedAndIndependentOfLastBits) {
    double lowest = 1e9, highest = -1e9;
    long double closestToWhole = 1.0L;
    for (int t = -40; t <= 40; t++) {
        for (int b = 0; b <= 100; b++) {
            double density = MixtureDensity(t, b / 100.0);
            long double reference = ReferenceDensity(t, b);
            lowest = std::min(lowest, density);
            highest = std::max(highest, density);
            long double fraction = reference - std::floor(reference);
            closestToWhole = std::min({closestToWhole, fraction, 1.0L - fraction});
            ASSERT_NEAR(density, static_cast<double>(reference), 1e-9) << t << " C, " << b << " %";
            ASSERT_EQ(ShownDensity(t, b), static_cast<unsigned>(std::floor(reference))) << t << " C, " << b << " %";
        }
    }
    EXPECT_NEAR(lowest, 468.335359168, 1e-9);
    EXPECT_NEAR(highest, 643.0628154, 1e-7);
    EXPECT_GT(closestToWhole, 0.00008L);
}

#if defined(__i386__)
// The host's doubles (host_densities_test.cpp) rest on it: with the x87's 64
// bits the last bits of most cells move. Read from the processor itself, not
// from the runtime.
TEST(MixtureDensity, X87RoundsToDoublePrecision) {
    unsigned short controlWord;
    __asm__ volatile("fnstcw %0" : "=m"(controlWord));
    const unsigned short PRECISION = 0x300, PRECISION_53 = 0x200;
    EXPECT_EQ(controlWord & PRECISION, PRECISION_53) << "the x87's control word is " << std::hex << controlWord;
}
#endif

TEST(IntPower, PowerZeroIsOneEvenForZero) {
    EXPECT_EQ(IntPower(0.0, 0), 1.0);
    EXPECT_EQ(IntPower(-3.5, 0), 1.0);
    EXPECT_EQ(IntPower(0.0, 3), 0.0);
}

TEST(IntPower, MultipliesSuccessively) {
    // 0.1 multiplied in four steps; squaring twice gives 0.00010000000000000005.
    EXPECT_EQ(IntPower(0.1, 4), 0.00010000000000000003);
    EXPECT_EQ(IntPower(-2.0, 3), -8.0);
}

TEST(EvalPolynomial, SumsFromTheConstantTermUp) {
    const double a[] = {0.1, 0.2, 0.3};
    // From the top down the same terms give exactly 0.6.
    EXPECT_EQ(EvalPolynomial(1.0, 2, a, 1.0), 0.6000000000000001);
}

TEST(EvalPolynomial, ScaleMultipliesEachTerm) {
    const double a[] = {0.3, 0.7};
    // Scaling the sum instead gives exactly 0.1.
    EXPECT_EQ(EvalPolynomial(1.0, 1, a, 0.1), 0.09999999999999999);
}

TEST(EvalPolynomial, DegreeCountsTheConstantTerm) {
    const double a[] = {2.0, 3.0, 5.0};
    EXPECT_EQ(EvalPolynomial(2.0, 0, a, 1.0), 2.0);
    EXPECT_EQ(EvalPolynomial(2.0, 2, a, 1.0), 2.0 + 6.0 + 20.0);
    EXPECT_EQ(EvalPolynomial(0.0, 2, a, 1.0), 2.0);
}

}  // namespace
