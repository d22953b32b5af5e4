// Compiled twice, with QV_KERNEL_NS set to kernels_generic and to kernels_avx2.
#include "resample/fast_kernels.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "resample/finalize.h"

#ifndef QV_KERNEL_NS
#error "QV_KERNEL_NS must name the kernel namespace"
#endif

namespace QV_KERNEL_NS {

namespace {

typedef double v4d __attribute__((vector_size(32)));

template <typename T>
inline const T* srcLine(const PassArgs& a, unsigned y) {
    return reinterpret_cast<const T*>(a.srcBits + std::size_t(y) * a.srcPitch);
}
template <typename T>
inline T* dstLine(const PassArgs& a, unsigned y) {
    return reinterpret_cast<T*>(a.dstBits + std::size_t(y) * a.dstPitch);
}

// One weighted sum per lane over a run of four-lane source samples, in increasing
// source index, starting from 0 as the reference does.
// src holds the source samples from index origin on.
inline void sumOne(const v4d* src, int origin, const PassArgs& a, unsigned x, v4d& out) {
    const int f = a.first[x], n = a.last[x] - f + 1;
    const double* w = a.weights + std::size_t(x) * a.capacity;
    const v4d* s = src + (f - origin);
    v4d acc = {0, 0, 0, 0};
    for (int k = 0; k < n; ++k) acc = acc + w[k] * s[k];
    out = acc;
}

// Four output samples summed side by side, so that none waits on the latency of
// another's additions; each sum still runs over its own taps in increasing order.
inline void sumFour(const v4d* src, int origin, const PassArgs& a, unsigned x, v4d* out) {
    const v4d* s[4];
    const double* w[4];
    int n[4];
    int common = 1 << 30;
    for (int p = 0; p < 4; ++p) {
        const int f = a.first[x + p];
        n[p] = a.last[x + p] - f + 1;
        s[p] = src + (f - origin);
        w[p] = a.weights + std::size_t(x + p) * a.capacity;
        common = std::min(common, n[p]);
    }
    v4d acc0 = {0, 0, 0, 0}, acc1 = acc0, acc2 = acc0, acc3 = acc0;
    for (int k = 0; k < common; ++k) {
        acc0 = acc0 + w[0][k] * s[0][k];
        acc1 = acc1 + w[1][k] * s[1][k];
        acc2 = acc2 + w[2][k] * s[2][k];
        acc3 = acc3 + w[3][k] * s[3][k];
    }
    for (int k = common; k < n[0]; ++k) acc0 = acc0 + w[0][k] * s[0][k];
    for (int k = common; k < n[1]; ++k) acc1 = acc1 + w[1][k] * s[1][k];
    for (int k = common; k < n[2]; ++k) acc2 = acc2 + w[2][k] * s[2][k];
    for (int k = common; k < n[3]; ++k) acc3 = acc3 + w[3][k] * s[3][k];
    out[0] = acc0;
    out[1] = acc1;
    out[2] = acc2;
    out[3] = acc3;
}

// Filters one line into the output, a block of output samples at a time: widen(lo, hi,
// buffer) converts source samples [lo, hi) to four-lane doubles, just the ones the
// block needs, so that they stay in the first-level cache; emit(x, sums) stores one pixel.
template <typename Widen, typename Emit>
inline void filterLine(const PassArgs& a, std::vector<v4d>& buffer, Widen widen, Emit emit) {
    constexpr unsigned kBlock = 64;
    v4d sums[4];
    for (unsigned x0 = 0; x0 < a.dstWidth; x0 += kBlock) {
        const unsigned x1 = std::min(a.dstWidth, x0 + kBlock);
        int lo = a.first[x0], hi = a.last[x0];
        for (unsigned x = x0 + 1; x < x1; ++x) {
            lo = std::min(lo, a.first[x]);
            hi = std::max(hi, a.last[x]);
        }
        if (buffer.size() < std::size_t(hi - lo + 1)) buffer.resize(std::size_t(hi - lo + 1));
        widen(unsigned(lo), unsigned(hi + 1), buffer.data());
        unsigned x = x0;
        for (; x + 3 < x1; x += 4) {
            sumFour(buffer.data(), lo, a, x, sums);
            for (unsigned p = 0; p < 4; ++p) emit(x + p, sums[p]);
        }
        for (; x < x1; ++x) {
            sumOne(buffer.data(), lo, a, x, sums[0]);
            emit(x, sums[0]);
        }
    }
}

// A line of 8-bit pixels of three or four channels as four-lane doubles (the fourth
// lane 0 for three channels).
// Pixels [lo, hi) of a line of 8-bit pixels of three or four channels as four-lane
// doubles (the fourth lane 0 for three channels); width is the line's length.
inline void widenLine(const std::uint8_t* in, unsigned lo, unsigned hi, unsigned width, unsigned n, v4d* out) {
    unsigned i = lo;
#ifdef __AVX2__
    // Four bytes are read for each pixel; for three channels the line's last pixel is
    // left to the plain loop, since its fourth byte may lie beyond the bitmap's end.
    const unsigned vectorEnd = n == 4 || hi < width ? hi : hi - 1;
    const __m256d keep = n == 4 ? _mm256_set1_pd(1.0) : _mm256_setr_pd(1, 1, 1, 0);
    for (; i < vectorEnd; ++i) {
        std::int32_t bytes;
        std::memcpy(&bytes, in + std::size_t(i) * n, 4);
        const __m128i ints = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes));
        _mm256_store_pd(reinterpret_cast<double*>(out + (i - lo)), _mm256_mul_pd(_mm256_cvtepi32_pd(ints), keep));
    }
#else
    (void)width;
#endif
    for (; i < hi; ++i) {
        const std::uint8_t* p = in + std::size_t(i) * n;
        out[i - lo] = v4d{double(p[0]), double(p[1]), double(p[2]), n == 4 ? double(p[3]) : 0.0};
    }
}

// Samples as four-lane doubles, the last block padded with 0.
template <typename T>
inline void widenSamples(const T* in, std::size_t samples, v4d* out) {
    const std::size_t full = samples / 4;
    std::size_t b = 0;
#ifdef __AVX2__
    if constexpr (std::is_same_v<T, std::uint8_t>) {
        for (; b < full; ++b) {
            std::int32_t bytes;
            std::memcpy(&bytes, in + 4 * b, 4);
            _mm256_store_pd(reinterpret_cast<double*>(out + b), _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes))));
        }
    }
#endif
    for (; b < full; ++b) {
        const T* p = in + 4 * b;
        out[b] = v4d{double(p[0]), double(p[1]), double(p[2]), double(p[3])};
    }
    if (full * 4 < samples) {
        v4d s = {0, 0, 0, 0};
        for (std::size_t e = 4 * full; e < samples; ++e) s[e - 4 * full] = double(in[e]);
        out[full] = s;
    }
}

// Row pass. Pixels of three or four channels are filtered as one four-lane vector;
// grey lines are filtered four at a time, one line per lane, since they share the weights.
template <typename T>
void rows(const PassArgs& a) {
    std::vector<v4d> buffer;
    const unsigned n = a.channels;
    if (n == 3 || n == 4) {
        for (unsigned y = a.begin; y < a.end; ++y) {
            const T* in = srcLine<T>(a, y);
            T* out = dstLine<T>(a, y);
            auto widen = [&](unsigned lo, unsigned hi, v4d* into) {
                if constexpr (std::is_same_v<T, std::uint8_t>) {
                    widenLine(in, lo, hi, a.srcWidth, n, into);
                } else {
                    for (unsigned i = lo; i < hi; ++i) {
                        const T* p = in + std::size_t(i) * n;
                        into[i - lo] = v4d{double(p[0]), double(p[1]), double(p[2]), n == 4 ? double(p[3]) : 0.0};
                    }
                }
            };
            filterLine(a, buffer, widen, [&](unsigned x, const v4d& s) {
                T* o = out + std::size_t(x) * n;
                for (unsigned j = 0; j < n; ++j) o[j] = finalize<T>(s[j]);
            });
        }
        return;
    }
    if (n == 1) {
        for (unsigned y = a.begin; y < a.end; y += 4) {
            const unsigned count = std::min(4u, a.end - y);
            const T* in[4];
            for (unsigned r = 0; r < 4; ++r) in[r] = srcLine<T>(a, y + std::min(r, count - 1));
            T* out[4];
            for (unsigned r = 0; r < count; ++r) out[r] = dstLine<T>(a, y + r);
            auto widen = [&](unsigned lo, unsigned hi, v4d* into) {
                for (unsigned i = lo; i < hi; ++i)
                    into[i - lo] = v4d{double(in[0][i]), double(in[1][i]), double(in[2][i]), double(in[3][i])};
            };
            filterLine(a, buffer, widen, [&](unsigned x, const v4d& s) {
                for (unsigned r = 0; r < count; ++r) out[r][x] = finalize<T>(s[r]);
            });
        }
        return;
    }
    // Any other channel count: one sum at a time.
    for (unsigned y = a.begin; y < a.end; ++y) {
        const T* in = srcLine<T>(a, y);
        T* out = dstLine<T>(a, y);
        for (unsigned x = 0; x < a.dstWidth; ++x) {
            const int f = a.first[x], l = a.last[x];
            const double* w = a.weights + std::size_t(x) * a.capacity;
            for (unsigned j = 0; j < n; ++j) {
                double sum = 0.0;
                for (int i = f; i <= l; ++i) sum += w[i - f] * in[std::size_t(i) * n + j];
                out[std::size_t(x) * n + j] = finalize<T>(sum);
            }
        }
    }
}

// Column pass, taps outer: every sample of an output line gets the same weights, so
// a whole line is summed at once, one source line after another in increasing order.
// Source lines are widened to doubles once each and kept in a ring as large as a window:
// the windows of successive output lines only move forward, so a line still needed is
// never overwritten.
template <typename T>
void columns(const PassArgs& a) {
    const std::size_t samples = std::size_t(a.dstWidth) * a.channels;
    const std::size_t blocks = (samples + 3) / 4;
    const std::size_t slots = std::size_t(a.capacity);
    std::vector<v4d> acc(blocks);
    std::vector<v4d> ring(slots * blocks);
    std::vector<int> held(slots, -1);  // the source line in each slot
    for (unsigned y = a.begin; y < a.end; ++y) {
        std::fill(acc.begin(), acc.end(), v4d{0, 0, 0, 0});
        const int f = a.first[y], l = a.last[y];
        const double* w = a.weights + std::size_t(y) * a.capacity;
        for (int i = f; i <= l; ++i) {
            const std::size_t slot = std::size_t(i) % slots;
            v4d* line = &ring[slot * blocks];
            if (held[slot] != i) {
                held[slot] = i;
                const T* in = srcLine<T>(a, unsigned(i));
                widenSamples(in, samples, line);
            }
            const double weight = w[i - f];
            for (std::size_t b = 0; b < blocks; ++b) acc[b] = acc[b] + weight * line[b];
        }
        T* out = dstLine<T>(a, y);
        for (std::size_t e = 0; e < samples; ++e) out[e] = finalize<T>(acc[e / 4][e % 4]);
    }
}

}  // namespace

const KernelTable table = {
    {&rows<std::uint8_t>, &rows<std::uint16_t>, &rows<float>},
    {&columns<std::uint8_t>, &columns<std::uint16_t>, &columns<float>},
};

}  // namespace QV_KERNEL_NS
