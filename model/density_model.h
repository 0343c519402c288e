#ifndef LPG_DENSITY_MODEL_H
#define LPG_DENSITY_MODEL_H

extern const double A0[4];
extern const double A1[8];
extern const double A2[8];
extern const double A3[6];
extern const double A4[6];

extern double TemperatureCoefficients[5];

double IntPower(double x, int n);
double EvalPolynomial(double x, int degree, const double* a, double scale);
double MixtureDensity(int temperature, double butaneFraction);

#endif
