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
};
