// The fast resampling engine: the same two passes as CResizeEngine, with inner loops
// vectorised and lines split across threads. Every sum keeps the reference's order and
// double precision, so the results are identical to the reference byte for byte.
// 8-, 16-bit and float samples are filtered fast; 1-bit sources and axes that keep
// their size take the reference's own code.
#pragma once

#include <FreeImage.h>

#include <cstddef>

#include "resample/filters.h"

class CFastResizeEngine {
public:
    explicit CFastResizeEngine(const CGenericFilter* filter, unsigned threads = 0)
        : filter_(filter), threads_(threads) {}

    FIBITMAP* resample(FIBITMAP* src, unsigned dstWidth, unsigned dstHeight);
    void resampleRows(FIBITMAP* src, unsigned srcWidth, unsigned srcHeight, FIBITMAP* dst,
                      unsigned dstWidth, unsigned dstHeight);
    void resampleColumns(FIBITMAP* src, unsigned srcWidth, unsigned srcHeight, FIBITMAP* dst,
                         unsigned dstWidth, unsigned dstHeight);

    // Where a pass reads or writes its lines: line y starts at bits + y * pitch.
    struct Lines {
        unsigned char* bits;
        std::size_t pitch;
    };

private:
    void filter(bool alongRows, int index, Lines from, Lines to, unsigned srcSize, unsigned dstSize,
                unsigned srcWidth, unsigned dstWidth, unsigned lines, unsigned channels) const;
    unsigned threadCount() const;
    const CGenericFilter* filter_;
    unsigned threads_;  // 0: the process-wide setting
};

// Threads the resampler may use: 0 (the default) means one per core, less the cores
// that the calling thread leaves to other work (below).
void setResamplerThreads(unsigned threads);
unsigned resamplerThreads();

// While it lives, resampling done by the calling thread with the default thread count
// leaves that many cores to other work (the batch's decoder of the next image), so the
// two do not fight over the same cores. A chosen thread count is used as it is.
class CLeaveCoresForOtherWork {
public:
    explicit CLeaveCoresForOtherWork(unsigned cores);
    ~CLeaveCoresForOtherWork();
    CLeaveCoresForOtherWork(const CLeaveCoresForOtherWork&) = delete;
    CLeaveCoresForOtherWork& operator=(const CLeaveCoresForOtherWork&) = delete;

private:
    unsigned previous_;
};

// Whether the AVX2 inner loops are in use on this processor.
bool resamplerUsesAvx2();
// Forces the baseline inner loops (false) or returns to the processor's best (true);
// for tests and benchmarks that compare the two.
void allowAvx2Kernels(bool allow);
