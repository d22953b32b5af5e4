// The weight table of one resampling pass along one axis: for each output sample,
// the inclusive range of source samples that contribute and their weights, in
// increasing source index.
#pragma once

#include <cstddef>
#include <vector>

#include "resample/filters.h"

class CAxisWeights {
public:
    CAxisWeights(const CGenericFilter& filter, unsigned dstSize, unsigned srcSize);

    int first(unsigned i) const { return first_[i]; }
    int last(unsigned i) const { return last_[i]; }
    // Weight k belongs to source sample first(i) + k; k runs to last(i) - first(i).
    const double* weights(unsigned i) const { return &weights_[std::size_t(i) * std::size_t(capacity)]; }

    // The whole table, for loops that index it themselves.
    const int* firsts() const { return first_.data(); }
    const int* lasts() const { return last_.data(); }

    int capacity = 0;   // weights each output sample may use: 2 * ceil(window) + 1
    unsigned count = 0; // output samples along the axis

private:
    std::vector<int> first_;
    std::vector<int> last_;
    std::vector<double> weights_;
};
