// libFuzzer target: weight tables and both engines on small random sizes, kernels,
// layouts and contents; the fast engine must give the reference's bytes.
#include <FreeImage.h>

#include <cstdint>
#include <cstring>

#include "resample/bitmap_ptr.h"
#include "resample/fast_engine.h"
#include "resample/rescale.h"
#include "resample/resize_engine.h"

namespace {
// A pixel type and the bits per pixel FreeImage_AllocateT is given for it.
struct Layout {
    FREE_IMAGE_TYPE type;
    int bpp;
};
const Layout kLayouts[] = {{FIT_BITMAP, 1},  {FIT_BITMAP, 8},  {FIT_BITMAP, 24}, {FIT_BITMAP, 32},
                           {FIT_UINT16, 16}, {FIT_RGB16, 48},  {FIT_RGBA16, 64}, {FIT_FLOAT, 32},
                           {FIT_RGBF, 96},   {FIT_RGBAF, 128}};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The static initialiser runs FreeImage_Initialise once per process, not per input.
    static const bool initialised = (FreeImage_Initialise(FALSE), true);
    (void)initialised;
    // The first eight bytes choose the case; shorter inputs are skipped.
    if (size < 8) return 0;
    // Source sides are 1 to 48 and target sides 1 to 64, so no size is zero.
    const unsigned sw = 1 + data[0] % 48, sh = 1 + data[1] % 48, dw = 1 + data[2] % 64, dh = 1 + data[3] % 64;
    const int code = data[4] % 9;
    const Layout layout = kLayouts[data[5] % 10];
    // Each byte maps to (b - 128) / 64, from -2 to about 1.98.
    const double p = (data[6] - 128) / 64.0, q = (data[7] - 128) / 64.0;
    // data[0] also picks the source width, so thread count and width vary together.
    const unsigned threads = 1 + data[0] % 3;
    data += 8;
    size -= 8;

    const BitmapPtr owner(FreeImage_AllocateT(layout.type, int(sw), int(sh), layout.bpp));
    if (!owner) return 0;
    FIBITMAP* src = owner.get();
    const unsigned line = FreeImage_GetLine(src);
    size_t at = 0;
    for (unsigned y = 0; y < sh; ++y) {
        BYTE* bits = FreeImage_GetScanLine(src, int(y));
        for (unsigned x = 0; x < line; ++x) {
            // Content bytes repeat cyclically over every row; with none left, a pattern from x and
            // y fills the rows.
            bits[x] = size ? data[at++ % size] : BYTE(x * 7 + y);
        }
        if (layout.type == FIT_FLOAT || layout.type == FIT_RGBF || layout.type == FIT_RGBAF) {
            // Keep floats finite: NaN compares unequal to itself.
            float* f = reinterpret_cast<float*>(bits);
            // Without padding, a scan line holds line / 4 floats, so each float of the row is
            // checked.
            for (unsigned k = 0; k < line / 4; ++k)
                if (!(f[k] == f[k]) || f[k] > 1e30f || f[k] < -1e30f) f[k] = 0.5f;
        }
    }
    const auto filter = makeFilter(code, p, q);
    CResizeEngine reference(filter.get());
    CFastResizeEngine fast(filter.get(), threads);
    const BitmapPtr a(reference.resample(src, dw, dh));
    const BitmapPtr b(fast.resample(src, dw, dh));
    // Both engines must succeed or fail together.
    if (!a != !b) __builtin_trap();
    if (a) {
        // Each target row must match the reference byte for byte.
        for (unsigned y = 0; y < dh; ++y)
            if (std::memcmp(FreeImage_GetScanLine(a.get(), int(y)), FreeImage_GetScanLine(b.get(), int(y)),
                            FreeImage_GetLine(a.get())))
                __builtin_trap();
    }
    return 0;
}
