// The settings of one batch job.
#pragma once

#include <string>

#include "core/photo_metadata.h"
#include "core/resize_obj.h"

struct CJobSettings {
    std::string inputDirectory;
    std::string outputDirectory;
    bool recursiveSearch = true;
    std::string textToAppend;
    int jpegQuality = 0;  // 1..100 once settings are loaded (stored default DEFAULT_QUALITY, core/validation.h)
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
    // Photos are written upright: the EXIF orientation is applied to the list's sizes,
    // the geometry and the output (which then carries no orientation to apply).
    bool applyOrientation = true;
    // What an output carries of its source's metadata: the colour profile by default.
    MetadataMode metadata = MetadataMode::Profile;
    // Never larger than the source in either direction: such an image is written at
    // its own size.
    bool shrinkOnly = false;
    // Skip an image whose output exists and is not older than it (incremental runs).
    bool skipExisting = false;
    // When set (terminal program's --box), the fit into this box replaces the geometry.
    CImageSize box{0, 0};
    // Decode the next image on its own thread while this one is resampled and written.
    // The same bytes either way; off only to measure what it brings.
    bool lookAhead = true;
};
