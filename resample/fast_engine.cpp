#include "resample/fast_engine.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "resample/axis_weights.h"
#include "resample/bitmap_ptr.h"
#include "resample/fast_kernels.h"
#include "resample/layout.h"
#include "resample/resize_engine.h"
#include "resample/two_pass.h"

namespace {

std::atomic<unsigned> threadSetting{0};
std::atomic<bool> avx2Allowed{true};

const KernelTable& kernels() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 && avx2Allowed.load() ? kernels_avx2::table : kernels_generic::table;
}

int kernelIndex(SampleLayout layout) {
    switch (layout) {
        case SampleLayout::UInt8: return 0;
        case SampleLayout::UInt16: return 1;
        case SampleLayout::Float: return 2;
        default: return -1;
    }
}

// Splits [0, count) into one contiguous range per thread, each a multiple of grain
// (but the last), and runs them; the calling thread takes the first range, and the ranges
// of any thread that cannot be started (a process or memory limit): fewer threads, the
// same result, since every range is filtered alone.
void parallelRanges(unsigned count, unsigned threads, unsigned grain, PassKernel kernel, PassArgs args) {
    const unsigned groups = (count + grain - 1) / grain;
    threads = std::max(1u, std::min(threads, groups));
    std::vector<std::thread> workers;
    workers.reserve(threads - 1);
    std::vector<PassArgs> parts(threads, args);
    for (unsigned t = 0; t < threads; ++t) {
        parts[t].begin = std::min(count, groups * t / threads * grain);
        parts[t].end = std::min(count, groups * (t + 1) / threads * grain);
    }
    unsigned started = 1;
    try {
        for (; started < threads; ++started) workers.emplace_back(kernel, std::cref(parts[started]));
    } catch (const std::system_error&) {
        // Ranges [started, threads) are left to this thread.
    }
    kernel(parts[0]);
    for (unsigned t = started; t < threads; ++t) kernel(parts[t]);
    for (std::thread& w : workers) w.join();
}

using Lines = CFastResizeEngine::Lines;
Lines linesOf(FIBITMAP* bmp) { return {FreeImage_GetBits(bmp), FreeImage_GetPitch(bmp)}; }

PassArgs argsFor(Lines src, Lines dst, const CAxisWeights& table, unsigned srcWidth, unsigned dstWidth,
                 unsigned channels) {
    PassArgs a;
    a.srcBits = src.bits;
    a.srcPitch = src.pitch;
    a.dstBits = dst.bits;
    a.dstPitch = dst.pitch;
    a.srcWidth = srcWidth;
    a.dstWidth = dstWidth;
    a.channels = channels;
    a.first = table.firsts();
    a.last = table.lasts();
    a.weights = table.weights(0);
    a.capacity = table.capacity;
    return a;
}

}  // namespace

namespace {
// Cores the calling thread leaves to other work (a decoder running beside it).
thread_local unsigned coresLeftHere = 0;
}  // namespace

void setResamplerThreads(unsigned threads) { threadSetting.store(threads); }

unsigned resamplerThreads() {
    const unsigned setting = threadSetting.load();
    if (setting) return setting;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return cores > coresLeftHere ? cores - coresLeftHere : 1u;
}

CLeaveCoresForOtherWork::CLeaveCoresForOtherWork(unsigned cores) : previous_(coresLeftHere) { coresLeftHere = cores; }
CLeaveCoresForOtherWork::~CLeaveCoresForOtherWork() { coresLeftHere = previous_; }

bool resamplerUsesAvx2() { return &kernels() == &kernels_avx2::table; }

void allowAvx2Kernels(bool allow) { avx2Allowed.store(allow); }

unsigned CFastResizeEngine::threadCount() const { return threads_ ? threads_ : resamplerThreads(); }

// One filtering pass between two sets of lines: the row pass over `lines` lines, or the
// column pass producing `lines` output lines.
void CFastResizeEngine::filter(bool alongRows, int index, Lines from, Lines to, unsigned srcSize,
                               unsigned dstSize, unsigned srcWidth, unsigned dstWidth, unsigned lines,
                               unsigned channels) const {
    const CAxisWeights table(*filter_, dstSize, srcSize);
    const PassArgs args = argsFor(from, to, table, srcWidth, dstWidth, channels);
    if (alongRows) {
        // Grey lines go four to a vector: keep each thread's share a multiple of four.
        parallelRanges(lines, threadCount(), channels == 1 ? 4 : 1, kernels().rows[index], args);
    } else {
        parallelRanges(lines, threadCount(), 1, kernels().columns[index], args);
    }
}

FIBITMAP* CFastResizeEngine::resample(FIBITMAP* src, unsigned dstWidth, unsigned dstHeight) {
    const unsigned srcWidth = FreeImage_GetWidth(src), srcHeight = FreeImage_GetHeight(src);
    const SampleLayout layout = layoutOf(src);
    const int index = kernelIndex(layout);
    if (index < 0 || dstWidth == srcWidth || dstHeight == srcHeight)
        return resampleTwoPassWith(*this, src, dstWidth, dstHeight);

    // Both passes filter: the intermediate is a plain buffer, which unlike a new bitmap
    // need not be cleared first, since every sample of it is written.
    BitmapPtr dst(allocateResult(src, dstWidth, dstHeight));
    if (!dst) return nullptr;
    const unsigned channels = channelsOf(src, sampleSizeOf(layout));
    const bool byRows = rowsFirst(srcWidth, srcHeight, dstWidth, dstHeight);
    const unsigned tmpWidth = byRows ? dstWidth : srcWidth, tmpHeight = byRows ? srcHeight : dstHeight;
    const size_t pitch = size_t(tmpWidth) * channels * sampleSizeOf(layout);
    std::unique_ptr<uint8_t[]> tmp(new (std::nothrow) uint8_t[pitch * tmpHeight]);
    if (!tmp) return nullptr;
    const Lines between{tmp.get(), pitch};
    if (byRows) {
        filter(true, index, linesOf(src), between, srcWidth, dstWidth, srcWidth, dstWidth, srcHeight, channels);
        filter(false, index, between, linesOf(dst.get()), srcHeight, dstHeight, dstWidth, dstWidth, dstHeight, channels);
    } else {
        filter(false, index, linesOf(src), between, srcHeight, dstHeight, srcWidth, srcWidth, dstHeight, channels);
        filter(true, index, between, linesOf(dst.get()), srcWidth, dstWidth, srcWidth, dstWidth, dstHeight, channels);
    }
    return dst.release();
}

void CFastResizeEngine::resampleRows(FIBITMAP* src, unsigned srcWidth, unsigned srcHeight,
                                     FIBITMAP* dst, unsigned dstWidth, unsigned dstHeight) {
    const SampleLayout layout = layoutOf(src);
    const int index = kernelIndex(layout);
    if (dstWidth == srcWidth || index < 0) {
        CResizeEngine(filter_).resampleRows(src, srcWidth, srcHeight, dst, dstWidth, dstHeight);
        return;
    }
    filter(true, index, linesOf(src), linesOf(dst), srcWidth, dstWidth, srcWidth, dstWidth, dstHeight,
           channelsOf(src, sampleSizeOf(layout)));
}

void CFastResizeEngine::resampleColumns(FIBITMAP* src, unsigned srcWidth, unsigned srcHeight,
                                        FIBITMAP* dst, unsigned dstWidth, unsigned dstHeight) {
    const SampleLayout layout = layoutOf(src);
    const int index = kernelIndex(layout);
    if (dstHeight == srcHeight || index < 0) {
        CResizeEngine(filter_).resampleColumns(src, srcWidth, srcHeight, dst, dstWidth, dstHeight);
        return;
    }
    filter(false, index, linesOf(src), linesOf(dst), srcHeight, dstHeight, srcWidth, dstWidth, dstHeight,
           channelsOf(src, sampleSizeOf(layout)));
}
