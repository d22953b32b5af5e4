// The fast engine against the reference, byte for byte.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <thread>

#include "resample/fast_engine.h"
#include "resample/rescale.h"
#include "resample/resize_engine.h"
#include "tests/support/images.h"

namespace {

struct Kernel {
    const char* name;
    int code;
    double p, q;
};
// The six methods' kernels and the three others.
const Kernel kKernels[] = {{"box", 0, 0, 0},          {"bilinear", 2, 0, 0},      {"quadratic 0.5", 6, 0, 0},
                           {"quadratic 1", 8, 1, 0},  {"mitchell", 1, 0, 0},      {"catmull-rom", 4, 0, 0},
                           {"bspline", 3, 0, 0},      {"lanczos3", 5, 0, 0},      {"bicubic 0,0.75", 7, 0, 0.75}};

struct Layout {
    FREE_IMAGE_TYPE type;
    unsigned bpp;
};
const Layout kLayouts[] = {{FIT_BITMAP, 8},  {FIT_BITMAP, 24}, {FIT_BITMAP, 32}, {FIT_UINT16, 16}, {FIT_RGB16, 48},
                           {FIT_RGBA16, 64}, {FIT_FLOAT, 32},  {FIT_RGBF, 96},   {FIT_RGBAF, 128}, {FIT_BITMAP, 1}};

::testing::AssertionResult sameAsReference(FIBITMAP* src, const CGenericFilter& filter, unsigned w, unsigned h,
                                           unsigned threads) {
    CResizeEngine reference(&filter);
    CFastResizeEngine fast(&filter, threads);
    const Bitmap expected(reference.resample(src, w, h));
    const Bitmap got(fast.resample(src, w, h));
    if (samePixels(expected.get(), got.get())) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << FreeImage_GetWidth(src) << "x" << FreeImage_GetHeight(src) << " -> "
                                         << w << "x" << h << " with " << threads << " threads";
}

class FastEngine : public testing::TestWithParam<bool> {
protected:
    void SetUp() override { allowAvx2Kernels(GetParam()); }
    void TearDown() override { allowAvx2Kernels(true); }
};

TEST_P(FastEngine, TableOfShapesKernelsAndLayouts) {
    const unsigned shapes[][4] = {
        {37, 23, 11, 7},   {37, 23, 90, 51},  {1, 1, 9, 13},    {9, 13, 1, 1},   {1, 17, 5, 3},
        {17, 1, 3, 5},     {301, 3, 1, 2},    {2, 3, 300, 250}, {33, 33, 33, 17}, {33, 33, 13, 33},
        {64, 48, 63, 47},  {5, 200, 3, 199},  {101, 7, 37, 7},
    };
    for (const Kernel& k : kKernels) {
        const auto filter = makeFilter(k.code, k.p, k.q);
        for (const Layout& l : kLayouts) {
            for (const auto& s : shapes) {
                const Bitmap src = noiseBitmap(l.type, s[0], s[1], l.bpp, s[0] * 7 + s[1]);
                ASSERT_TRUE(src);
                EXPECT_TRUE(sameAsReference(src.get(), *filter, s[2], s[3], 1))
                    << k.name << ", type " << l.type << "/" << l.bpp;
                EXPECT_TRUE(sameAsReference(src.get(), *filter, s[2], s[3], 3))
                    << k.name << ", type " << l.type << "/" << l.bpp;
            }
        }
    }
}

TEST_P(FastEngine, RandomSizesAndContents) {
    std::mt19937 random(20261215);
    std::uniform_int_distribution<unsigned> size(1, 70), kernel(0, std::size(kKernels) - 1),
        layout(0, std::size(kLayouts) - 1), threads(1, 4);
    for (int i = 0; i < 300; ++i) {
        const Kernel& k = kKernels[kernel(random)];
        const Layout& l = kLayouts[layout(random)];
        const unsigned sw = size(random), sh = size(random), dw = size(random), dh = size(random);
        const Bitmap src = noiseBitmap(l.type, sw, sh, l.bpp, unsigned(random()));
        const auto filter = makeFilter(k.code, k.p, k.q);
        ASSERT_TRUE(sameAsReference(src.get(), *filter, dw, dh, threads(random)))
            << "case " << i << ": " << k.name << ", type " << l.type << "/" << l.bpp;
    }
}

// Photos come as 8-bit grey and 24-bit colour: a larger image through every method,
// split across more threads than lines in some passes.
TEST_P(FastEngine, PhotoSizedImages) {
    for (unsigned bpp : {8u, 24u}) {
        const Bitmap src = noiseBitmap(FIT_BITMAP, 640, 427, bpp, bpp);
        for (int code : {0, 1, 2, 4, 6}) {
            const auto filter = makeFilter(code);
            EXPECT_TRUE(sameAsReference(src.get(), *filter, 160, 107, 2)) << code;
            EXPECT_TRUE(sameAsReference(src.get(), *filter, 1024, 3, 8)) << code;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, FastEngine, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "BestForThisProcessor" : "Baseline";
                         });

// The default is every core, less those left to a decoder beside the run; a chosen count
// is kept as it is; what one thread leaves does not change another's count.
TEST(FastEngine, ThreadSetting) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    setResamplerThreads(0);
    EXPECT_EQ(resamplerThreads(), cores);
    {
        CLeaveCoresForOtherWork leave(1);
        EXPECT_EQ(resamplerThreads(), std::max(1u, cores - 1));
        unsigned elsewhere = 0;
        std::thread([&] { elsewhere = resamplerThreads(); }).join();
        EXPECT_EQ(elsewhere, cores);
        CLeaveCoresForOtherWork all(cores + 5);
        EXPECT_EQ(resamplerThreads(), 1u) << "never fewer than one";
        setResamplerThreads(3);
        EXPECT_EQ(resamplerThreads(), 3u);
        setResamplerThreads(0);
    }
    EXPECT_EQ(resamplerThreads(), cores);
}

// The address space the process has mapped, in bytes; 0 when unknown.
rlim_t mappedBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return rlim_t(std::stoull(line.substr(7))) * 1024;
    return 0;
}

// A process that can start no more threads (here no address space is left for a thread's
// stack) still resamples, on the calling thread, to the same bytes, instead of ending in
// std::terminate. Run in a child, since the limit cannot be lifted again.
TEST(FastEngine, ThreadsThatCannotStartLeaveTheirLinesToTheCaller) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' own mappings do not fit under the limit";
#endif
    const Bitmap src = noiseBitmap(FIT_BITMAP, 300, 200, 24, 5);
    const auto filter = makeFilter(4);
    const Bitmap expected(CResizeEngine(filter.get()).resample(src.get(), 120, 90));
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const rlim_t room = mappedBytes() + 4 * 1024 * 1024;  // far less than a thread's stack
        const rlimit limit{room, room};
        if (room == 4 * 1024 * 1024 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
        try {
            std::thread([] {}).join();
            _exit(2);  // threads still start: nothing to show
        } catch (const std::system_error&) {
        }
        CFastResizeEngine fast(filter.get(), 4);
        const Bitmap got(fast.resample(src.get(), 120, 90));
        _exit(got && samePixels(expected.get(), got.get()) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) >= 2) GTEST_SKIP() << "no limit that stops a thread could be set";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the result differs from the reference";
}

}  // namespace
