// From a filter's sum to a sample: the one rounding rule of both engines. The fast engine's
// results are the reference engine's byte for byte only while both round the same way, so
// neither keeps a copy of its own. Internal to the resampler.
#pragma once

#include <cmath>
#include <cstdint>

// Internal linkage on purpose: fast_kernels.cpp is also compiled with -mavx2, and with
// external linkage the linker could keep that object's copy for every caller, AVX2
// instructions included.
namespace {

// Add 0.5, truncate toward zero, clamp. Done in double so that no out-of-range value is
// converted to an integer.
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

}  // namespace
