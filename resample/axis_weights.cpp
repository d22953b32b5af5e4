#include "resample/axis_weights.h"

#include <algorithm>
#include <cmath>

CAxisWeights::CAxisWeights(const CGenericFilter& filter, unsigned dstSize, unsigned srcSize) {
    const double scale = double(dstSize) / double(srcSize);
    double window = filter.radius;  // half-width, in source samples
    double factor = 1.0;
    if (scale < 1.0) {
        // Shrinking stretches the kernel over 1 / scale source samples.
        window = filter.radius / scale;
        factor = scale;
    }
    capacity = 2 * int(std::ceil(window)) + 1;
    count = dstSize;
    first_.resize(count);
    last_.resize(count);
    weights_.assign(size_t(count) * size_t(capacity), 0.0);

    const double offset = 0.5 / scale - 0.5;
    const int srcLast = int(srcSize) - 1;
    for (unsigned u = 0; u < count; ++u) {
        const double centre = u / scale + offset;
        int first = std::max(0, int(std::floor(centre - window)));
        int last = std::min(int(std::ceil(centre + window)), srcLast);
        // The window can hold one sample more than the capacity; that one lies
        // beyond the kernel's reach and would weigh nothing.
        if (last - first + 1 > capacity) ++first;

        double* w = &weights_[size_t(u) * size_t(capacity)];
        double total = 0.0;
        for (int i = first; i <= last; ++i) {
            const double value = factor * filter.evaluate(factor * (centre - i));
            w[i - first] = value;
            total += value;
        }
        if (total > 0.0 && total != 1.0) {
            for (int i = first; i <= last; ++i) w[i - first] /= total;
            // Trailing zero weights would only cost time in the inner loops.
            while (last > first && w[last - first] == 0.0) --last;
        }
        first_[u] = first;
        last_[u] = last;
    }
}
