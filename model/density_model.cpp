#include "density_model.h"

// Coefficient tables of the empirical model, indexed by the power of the
// butane fraction (index 0 is the constant term). The values are fixed by the
// fit; changing a digit changes every density the tool shows.
const double A0[4] = {530.27788928, 58.23205032, 34.55829706, -22.76825492};
const double A1[8] = {-1.34174932, 0.62948408,  -2.71402324, 4.88379724,
                      -0.92015767, -2.29779969, -0.66625402, 1.39162975};
const double A2[8] = {-0.0063861,  0.06790229,  -0.26469742, 0.29792229,
                      -0.00157654, -0.10405411, -0.04320309, 0.05270386};
const double A3[6] = {-3.40012, 25.156, 11.00539, -268.429, 414.389, -182.71783};
const double A4[6] = {1.6098748, -83.36745, 494.697688, -1069.5344, 1001.7695, -344.775122};

// Coefficients c0..c4 of the temperature polynomial for the butane fraction of
// the last calculation. Every calculation overwrites all five before use.
double TemperatureCoefficients[5];

// Successive multiplication rather than pow(): the result must be the same
// double on every compiler and C library.
double IntPower(double x, int n) {
    double result = 1.0;
    for (int i = 0; i < n; i++)
        result = result * x;
    return result;
}

// The scale multiplies each term, and the sum runs from the constant term up;
// both are part of the model, since another order gives other last bits.
double EvalPolynomial(double x, int degree, const double* a, double scale) {
    double acc = 0.0;
    for (int i = 0; i <= degree; i++) {
        double term = IntPower(x, i) * a[i];
        term = term * scale;
        acc = term + acc;
    }
    return acc;
}

double MixtureDensity(int temperature, double butaneFraction) {
    TemperatureCoefficients[0] = EvalPolynomial(butaneFraction, 3, A0, 1.0);
    TemperatureCoefficients[1] = EvalPolynomial(butaneFraction, 7, A1, 1.0);
    TemperatureCoefficients[2] = EvalPolynomial(butaneFraction, 7, A2, 1.0);
    TemperatureCoefficients[3] = EvalPolynomial(butaneFraction, 5, A3, 1e-5);
    TemperatureCoefficients[4] = EvalPolynomial(butaneFraction, 5, A4, 1e-6);
    return EvalPolynomial(static_cast<double>(temperature), 4, TemperatureCoefficients, 1.0);
}
