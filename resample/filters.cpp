/*
 * Gives each resampling kernel its value at a distance x from the sample centre. Every evaluate
 * works on |x|, so each kernel is symmetric, and each returns 0 outside its support. The cubic and
 * quadratic kernels turn their parameters into polynomial coefficients once, in the constructor,
 * so evaluate only runs nested polynomials. Lanczos3 multiplies sinc(x) by sinc(x / radius), the
 * second factor acting as a window.
 */
#include "resample/filters.h"

#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793;

double sinc(double t) {
    // sin(a) / a is 0 / 0 at t = 0, so the limit 1 is returned instead.
    if (t == 0.0) return 1.0;
    const double a = kPi * t;
    return std::sin(a) / a;
}
}  // namespace

double CBoxFilter::evaluate(double x) const { return std::fabs(x) <= radius ? 1.0 : 0.0; }

double CBilinearFilter::evaluate(double x) const {
    const double a = std::fabs(x);
    return a < radius ? radius - a : 0.0;
}

// The linear coefficient of the inner piece is zero and so has no member. With B = C = 1/3, p0 =
// (6 - 2/3) / 6 = 8/9, the kernel's value at 0.
CBicubicFilter::CBicubicFilter(double b, double c)
    : CGenericFilter(2.0),
      p0((6 - 2 * b) / 6),
      p2((-18 + 12 * b + 6 * c) / 6),
      p3((12 - 9 * b - 6 * c) / 6),
      q0((8 * b + 24 * c) / 6),
      q1((-12 * b - 48 * c) / 6),
      q2((6 * b + 30 * c) / 6),
      q3((-b - 6 * c) / 6) {}

double CBicubicFilter::evaluate(double x) const {
    const double a = std::fabs(x);
    if (a < 1) return p0 + a * a * (p2 + a * p3);
    if (a < 2) return q0 + a * (q1 + a * (q2 + a * q3));
    return 0.0;
}

double CBSplineFilter::evaluate(double x) const {
    const double a = std::fabs(x);
    if (a < 1) return (4 + a * a * (-6 + a * 3)) / 6;
    if (a < 2) {
        const double t = 2 - a;
        return t * t * t / 6;
    }
    return 0.0;
}

double CCatmullRomFilter::evaluate(double x) const {
    const double a = std::fabs(x);
    if (a < 1) return 0.5 * (2 + a * a * (-5 + a * 3));
    if (a < 2) return 0.5 * (4 + a * (-8 + a * (5 - a)));
    return 0.0;
}

double CLanczos3Filter::evaluate(double x) const {
    const double a = std::fabs(x);
    if (a >= radius) return 0.0;
    return sinc(a) * sinc(a / radius);
}

// With r = 0.5: A0 = 0.75, A2 = -1, B0 = 1.125, B1 = -1.5, B2 = 0.5. Both pieces give 0.5 at x =
// 0.5, and the outer piece gives 0 at x = 1.5.
CQuadraticFilter::CQuadraticFilter(double r)
    : CGenericFilter(2.0),
      A0((r + 1) * 0.5),
      A2(-2 * r),
      B0((r + 1) * 3 * 0.25),
      B1(-2 * r - 0.5),
      B2(r) {}

double CQuadraticFilter::evaluate(double x) const {
    const double a = std::fabs(x);
    if (a < 0.5) return A2 * a * a + A0;
    if (a < 1.5) return (B2 * a + B1) * a + B0;
    return 0.0;
}
