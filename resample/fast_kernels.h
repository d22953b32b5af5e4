// Inner loops of the fast engine. The same source is compiled once for the baseline
// instruction set and once for AVX2; both give identical results, since every sum
// keeps the reference's order and IEEE double arithmetic (no fused multiply-add).
// Internal to the resampler.
#pragma once

#include <cstddef>
#include <cstdint>

struct PassArgs {
    const std::uint8_t* srcBits = nullptr;  // line y starts at srcBits + y * srcPitch
    std::size_t srcPitch = 0;
    std::uint8_t* dstBits = nullptr;
    std::size_t dstPitch = 0;
    unsigned srcWidth = 0;     // pixels per source line
    unsigned dstWidth = 0;     // pixels per destination line
    unsigned channels = 0;     // samples per pixel
    const int* first = nullptr;  // weight table along the filtered axis
    const int* last = nullptr;
    const double* weights = nullptr;
    int capacity = 0;
    unsigned begin = 0;  // rows: source lines [begin, end); columns: output lines
    unsigned end = 0;
};

using PassKernel = void (*)(const PassArgs&);

// Index 0: 8-bit samples, 1: 16-bit, 2: float.
struct KernelTable {
    PassKernel rows[3];
    PassKernel columns[3];
};

namespace kernels_generic {
extern const KernelTable table;
}
namespace kernels_avx2 {
extern const KernelTable table;
}
