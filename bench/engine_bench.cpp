// The resampling engines alone: a 6000x4000 RGB photo-sized source to fit 1024x768,
// per method, reference against fast, on one thread and on every core.
#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "core/bitmap.h"
#include "core/image_scan.h"
#include "core/resize_obj.h"
#include "platform/memory.h"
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
        const BitmapPtr out(engine.resample(source(), unsigned(size.width), unsigned(size.height)));
        benchmark::DoNotOptimize(out.get());
    }
}

void BM_Fast(benchmark::State& state) {
    const auto filter = makeFilter(kMethods[state.range(0)].code, kMethods[state.range(0)].p);
    const CImageSize size = target();
    const unsigned threads = unsigned(state.range(1));
    for (auto _ : state) {
        CFastResizeEngine engine(filter.get(), threads);
        const BitmapPtr out(engine.resample(source(), unsigned(size.width), unsigned(size.height)));
        benchmark::DoNotOptimize(out.get());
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

// The floor for a batch: FreeImage's full decode of every JPEG below a folder and the
// encoding of an output-sized image, in one process, with no resampling.
//   quorvex-bench io DIR [--no-reuse]
int decodeEncode(const std::string& dir, bool reuse) {
    if (reuse) platform::keepFreedMemoryForReuse();
    FreeImage_Initialise(FALSE);
    const auto started = std::chrono::steady_clock::now();
    int count = 0;
    for (const CImageFile& image : scanImages(dir, true)) {
        const BitmapPtr bmp(FreeImage_Load(FIF_JPEG, image.fullPath.c_str(), JPEG_ACCURATE));
        if (!bmp) continue;
        CResizeObj fit;
        fit.setIsoStd(3);
        const CImageSize size =
            fit.computeNewSize(int(FreeImage_GetWidth(bmp.get())), int(FreeImage_GetHeight(bmp.get())));
        const BitmapPtr part(FreeImage_Copy(bmp.get(), 0, 0, size.width, size.height));
        FreeImage_Save(FIF_JPEG, part.get(), "/tmp/quorvex-bench-io.jpg", 80);
        ++count;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%d images decoded and encoded in %.3f s (%s)\n", count, seconds,
                reuse ? "freed memory kept for reuse" : "glibc defaults");
    std::remove("/tmp/quorvex-bench-io.jpg");
    FreeImage_DeInitialise();
    return 0;
}

// The error of one batch's outputs against another's, image by image: PSNR over the
// RGB samples, and the worst image.
//   quorvex-bench psnr REFERENCE_DIR OTHER_DIR
int comparePsnr(const std::string& reference, const std::string& other) {
    FreeImage_Initialise(FALSE);
    double worst = 1e9, sum = 0;
    std::string worstName;
    int count = 0;
    for (const CImageFile& image : scanImages(reference, true)) {
        // Each decode is freed too: the conversion makes a copy.
        const auto load24 = [](const std::string& path) {
            const BitmapPtr decoded(FreeImage_Load(FIF_JPEG, path.c_str(), JPEG_ACCURATE));
            return BitmapPtr(decoded ? FreeImage_ConvertTo24Bits(decoded.get()) : nullptr);
        };
        const BitmapPtr ownA = load24(image.fullPath), ownB = load24(other + image.relativePath);
        FIBITMAP* a = ownA.get();
        FIBITMAP* b = ownB.get();
        if (a && b && FreeImage_GetWidth(a) == FreeImage_GetWidth(b) && FreeImage_GetHeight(a) == FreeImage_GetHeight(b)) {
            double squared = 0;
            const unsigned w = FreeImage_GetWidth(a), h = FreeImage_GetHeight(a);
            for (unsigned y = 0; y < h; ++y) {
                const BYTE* p = FreeImage_GetScanLine(a, int(y));
                const BYTE* q = FreeImage_GetScanLine(b, int(y));
                for (unsigned x = 0; x < 3 * w; ++x) squared += double(p[x] - q[x]) * double(p[x] - q[x]);
            }
            const double mse = squared / (3.0 * w * h);
            const double psnr = mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99.0;
            std::printf("%-50s %6.2f dB\n", image.relativePath.c_str(), psnr);
            sum += psnr;
            ++count;
            if (psnr < worst) worst = psnr, worstName = image.relativePath;
        }
    }
    if (count) std::printf("%d images: mean %.2f dB, worst %.2f dB (%s)\n", count, sum / count, worst, worstName.c_str());
    FreeImage_DeInitialise();
    return count ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "psnr") return comparePsnr(argv[2], argv[3]);
    if (argc >= 3 && std::string(argv[1]) == "io")
        return decodeEncode(argv[2], !(argc >= 4 && std::string(argv[3]) == "--no-reuse"));
    platform::keepFreedMemoryForReuse();  // as quorvex and quorvex-batch do
    FreeImage_Initialise(FALSE);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeImage_DeInitialise();
    return 0;
}
