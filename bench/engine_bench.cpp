// The resampling engines alone: a 6000x4000 RGB photo-sized source to fit 1024x768,
// per method, reference against fast, on one thread and on every core.
#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include <random>
#include <thread>

#include "core/resize_obj.h"
#include "resample/fast_engine.h"
#include "resample/rescale.h"
#include "resample/resize_engine.h"

namespace {

FIBITMAP* source() {
    static FIBITMAP* bmp = [] {
        FIBITMAP* b = FreeImage_Allocate(6000, 4000, 24);
        std::mt19937 random(1);
        // Smooth content with grain, like a photo: the engines do not care, but keep it honest.
        for (unsigned y = 0; y < 4000; ++y) {
            BYTE* line = FreeImage_GetScanLine(b, int(y));
            for (unsigned x = 0; x < 6000 * 3; ++x) line[x] = BYTE((x / 3 + y) / 40 + (random() & 15));
        }
        return b;
    }();
    return bmp;
}

// Filter type codes and parameters of the six methods.
struct Method {
    int code;
    double p;
};
const Method kMethods[] = {{0, 0}, {2, 0}, {6, 0}, {8, 1.0}, {1, 0}, {4, 0}};

CImageSize target() {
    CResizeObj fit;
    fit.setIsoStd(3);
    return fit.computeNewSize(6000, 4000);
}

void BM_Reference(benchmark::State& state) {
    const auto filter = makeFilter(kMethods[state.range(0)].code, kMethods[state.range(0)].p);
    const CImageSize size = target();
    for (auto _ : state) {
        CResizeEngine engine(filter.get());
        FIBITMAP* out = engine.resample(source(), unsigned(size.width), unsigned(size.height));
        benchmark::DoNotOptimize(out);
        FreeImage_Unload(out);
    }
}

void BM_Fast(benchmark::State& state) {
    const auto filter = makeFilter(kMethods[state.range(0)].code, kMethods[state.range(0)].p);
    const CImageSize size = target();
    const unsigned threads = unsigned(state.range(1));
    for (auto _ : state) {
        CFastResizeEngine engine(filter.get(), threads);
        FIBITMAP* out = engine.resample(source(), unsigned(size.width), unsigned(size.height));
        benchmark::DoNotOptimize(out);
        FreeImage_Unload(out);
    }
    state.SetLabel(resamplerUsesAvx2() ? "avx2" : "baseline");
}

void methodArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"method", "threads"});
    const long cores = long(std::max(1u, std::thread::hardware_concurrency()));
    for (long m = 0; m < 6; ++m) {
        b->Args({m, 1});
        if (cores > 1) b->Args({m, cores});
    }
}

}  // namespace

BENCHMARK(BM_Reference)->ArgName("method")->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Fast)->Apply(methodArgs)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv) {
    FreeImage_Initialise(FALSE);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeImage_DeInitialise();
    return 0;
}
