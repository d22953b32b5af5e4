// Filter kernels of the resampler. Each kernel has a radius (the half-width of its
// window in source samples, before scaling) and a value at distance x.
#pragma once

class CGenericFilter {
public:
    explicit CGenericFilter(double radius) : radius(radius) {}
    virtual ~CGenericFilter() = default;
    // The kernel's value at distance x from the sample centre.
    virtual double evaluate(double x) const = 0;

    double radius;
};

// Nearest neighbour when enlarging, area average when shrinking. Inclusive bound.
class CBoxFilter : public CGenericFilter {
public:
    CBoxFilter() : CGenericFilter(0.5) {}
    double evaluate(double x) const override;
};

class CBilinearFilter : public CGenericFilter {
public:
    CBilinearFilter() : CGenericFilter(1.0) {}
    double evaluate(double x) const override;
};

// Mitchell-Netravali cubic with parameters B and C.
class CBicubicFilter : public CGenericFilter {
public:
    CBicubicFilter(double b, double c);
    double evaluate(double x) const override;

private:
    double p0, p2, p3, q0, q1, q2, q3;
};

class CBSplineFilter : public CGenericFilter {
public:
    CBSplineFilter() : CGenericFilter(2.0) {}
    double evaluate(double x) const override;
};

class CCatmullRomFilter : public CGenericFilter {
public:
    CCatmullRomFilter() : CGenericFilter(2.0) {}
    double evaluate(double x) const override;
};

class CLanczos3Filter : public CGenericFilter {
public:
    CLanczos3Filter() : CGenericFilter(3.0) {}
    double evaluate(double x) const override;
};

// Piecewise quadratic: r = 0.5 is the quadratic B-spline (smooth), r = 1 interpolates
// and sharpens. Zero beyond 1.5 although its radius is 2.
class CQuadraticFilter : public CGenericFilter {
public:
    explicit CQuadraticFilter(double r);
    double evaluate(double x) const override;

private:
    double A0, A2, B0, B1, B2;
};
