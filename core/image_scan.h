// The image list built from an input directory: every file whose name ends in
// .jpg, .JPG, .jpeg or .JPEG, in scan order, row i being entry i.
#pragma once

#include <string>
#include <vector>

#include "core/image_file.h"

inline constexpr const char* JPEG_PATTERNS = "*.jpg;*.JPG;*.jpeg;*.JPEG";

std::vector<CImageFile> scanImages(const std::string& inputDirectory, bool recursive);

// Status text while a scan runs, and the count text after it.
inline constexpr const char* SCANNING_TEXT = "Wait a while, I'm scanning ...";
std::string imageCountText(size_t count);
