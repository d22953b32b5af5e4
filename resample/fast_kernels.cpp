// Compiled twice, with QV_KERNEL_NS set to kernels_generic and to kernels_avx2.
#include "resample/fast_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#ifndef QV_KERNEL_NS
#error "QV_KERNEL_NS must name the kernel namespace"
#endif

namespace QV_KERNEL_NS {

namespace {

typedef double v4d __attribute__((vector_size(32)));

template <typename T>
inline T finalize(double sum);
template <>
inline std::uint8_t finalize<std::uint8_t>(double sum) {
    const double v = std::trunc(sum + 0.5);
    return v < 0 ? 0 : v >= 255 ? 255 : std::uint8_t(v);
}
template <>
inline std::uint16_t finalize<std::uint16_t>(double sum) {
    const double v = std::trunc(sum + 0.5);
    return v < 0 ? 0 : v >= 65535 ? 65535 : std::uint16_t(v);
}
template <>
inline float finalize<float>(double sum) {
    return float(sum);
}

template <typename T>
inline const T* srcLine(const PassArgs& a, unsigned y) {
    return reinterpret_cast<const T*>(a.srcBits + std::size_t(y) * a.srcPitch);
}
template <typename T>
inline T* dstLine(const PassArgs& a, unsigned y) {
    return reinterpret_cast<T*>(a.dstBits + std::size_t(y) * a.dstPitch);
}

// One weighted sum per lane over a run of four-lane source samples, in increasing
// source index, starting from 0 as the reference does. Two output samples are
// summed side by side so that neither waits on the other's additions.
inline void sumPair(const v4d* src, const PassArgs& a, unsigned x, v4d& out0, v4d& out1) {
    const int f0 = a.first[x], n0 = a.last[x] - f0 + 1;
    const int f1 = a.first[x + 1], n1 = a.last[x + 1] - f1 + 1;
    const double* w0 = a.weights + std::size_t(x) * a.capacity;
    const double* w1 = w0 + a.capacity;
    const v4d* s0 = src + f0;
    const v4d* s1 = src + f1;
    v4d acc0 = {0, 0, 0, 0}, acc1 = {0, 0, 0, 0};
    const int common = std::min(n0, n1);
    int k = 0;
    for (; k < common; ++k) {
        acc0 = acc0 + w0[k] * s0[k];
        acc1 = acc1 + w1[k] * s1[k];
    }
    for (int j = k; j < n0; ++j) acc0 = acc0 + w0[j] * s0[j];
    for (int j = k; j < n1; ++j) acc1 = acc1 + w1[j] * s1[j];
    out0 = acc0;
    out1 = acc1;
}

inline void sumOne(const v4d* src, const PassArgs& a, unsigned x, v4d& out) {
    const int f = a.first[x], n = a.last[x] - f + 1;
    const double* w = a.weights + std::size_t(x) * a.capacity;
    v4d acc = {0, 0, 0, 0};
    for (int k = 0; k < n; ++k) acc = acc + w[k] * src[f + k];
    out = acc;
}

// Filters the four-lane line src into the output; emit(x, sums) stores one pixel.
template <typename Emit>
inline void filterLine(const v4d* src, const PassArgs& a, Emit emit) {
    unsigned x = 0;
    for (; x + 1 < a.dstWidth; x += 2) {
        v4d s0, s1;
        sumPair(src, a, x, s0, s1);
        emit(x, s0);
        emit(x + 1, s1);
    }
    if (x < a.dstWidth) {
        v4d s;
        sumOne(src, a, x, s);
        emit(x, s);
    }
}

// Row pass. Pixels of three or four channels are filtered as one four-lane vector;
// grey lines are filtered four at a time, one line per lane, since they share the weights.
template <typename T>
void rows(const PassArgs& a) {
    std::vector<v4d> line(a.srcWidth);
    const unsigned n = a.channels;
    if (n == 3 || n == 4) {
        for (unsigned y = a.begin; y < a.end; ++y) {
            const T* in = srcLine<T>(a, y);
            for (unsigned i = 0; i < a.srcWidth; ++i) {
                const T* p = in + std::size_t(i) * n;
                line[i] = v4d{double(p[0]), double(p[1]), double(p[2]), n == 4 ? double(p[3]) : 0.0};
            }
            T* out = dstLine<T>(a, y);
            filterLine(line.data(), a, [&](unsigned x, const v4d& s) {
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
            for (unsigned i = 0; i < a.srcWidth; ++i)
                line[i] = v4d{double(in[0][i]), double(in[1][i]), double(in[2][i]), double(in[3][i])};
            T* out[4];
            for (unsigned r = 0; r < count; ++r) out[r] = dstLine<T>(a, y + r);
            filterLine(line.data(), a, [&](unsigned x, const v4d& s) {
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
template <typename T>
void columns(const PassArgs& a) {
    const std::size_t samples = std::size_t(a.dstWidth) * a.channels;
    const std::size_t full = samples / 4;
    const std::size_t blocks = (samples + 3) / 4;
    std::vector<v4d> acc(blocks);
    for (unsigned y = a.begin; y < a.end; ++y) {
        std::fill(acc.begin(), acc.end(), v4d{0, 0, 0, 0});
        const int f = a.first[y], l = a.last[y];
        const double* w = a.weights + std::size_t(y) * a.capacity;
        for (int i = f; i <= l; ++i) {
            const double weight = w[i - f];
            const T* in = srcLine<T>(a, unsigned(i));
            for (std::size_t b = 0; b < full; ++b) {
                const T* p = in + 4 * b;
                const v4d s = {double(p[0]), double(p[1]), double(p[2]), double(p[3])};
                acc[b] = acc[b] + weight * s;
            }
            if (full < blocks) {  // a last, partial block
                v4d s = {0, 0, 0, 0};
                for (std::size_t e = 4 * full; e < samples; ++e) s[e - 4 * full] = double(in[e]);
                acc[full] = acc[full] + weight * s;
            }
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
