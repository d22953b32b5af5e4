// The settings of one batch job.
#pragma once

#include <string>

#include "core/resize_obj.h"

struct CJobSettings {
    std::string inputDirectory;
    std::string outputDirectory;
    bool recursiveSearch = true;
    std::string textToAppend;
    int jpegQuality = 0;  // 1..100 once settings are loaded (stored default 80)
    CResizeObj resize;
    int method = 0;       // resampling method code, 0..5
    // Images whose header declares more pixels than this are skipped before decoding,
    // so that a few hostile bytes cannot make a run allocate gigabytes.
    int maxMegapixels = DEFAULT_MAX_MEGAPIXELS;
    static constexpr int DEFAULT_MAX_MEGAPIXELS = 500;
    // A damaged image (cut short, corrupt data) is not written unless asked, for someone
    // rescuing what can be rescued; it is reported either way.
    bool writeDamaged = false;
    // Decode shrunk in the DCT (by 1/2, 1/4 or 1/8, keeping twice the new size) before
    // resampling: much faster on large photos, not the reference's bytes. Off unless asked.
    bool fastDecode = false;
    // Decode the next image on its own thread while this one is resampled and written.
    // The same bytes either way; off only to measure what it brings.
    bool lookAhead = true;
};
