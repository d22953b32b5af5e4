// The image list built from an input directory: every file whose name ends in
// .jpg, .JPG, .jpeg or .JPEG, in scan order, row i being entry i.
#pragma once

#include <string>
#include <vector>

#include "core/dir_scanner.h"
#include "core/image_file.h"

inline constexpr const char* JPEG_PATTERNS = "*.jpg;*.JPG;*.jpeg;*.JPEG";

// Folders that could not be read whole are added to unreadable, when given.
std::vector<CImageFile> scanImages(const std::string& inputDirectory, bool recursive,
                                   std::vector<CScanProblem>* unreadable = nullptr);

// One line per folder that could not be read, with the system's reason.
std::string unreadableFoldersText(const std::vector<CScanProblem>& unreadable, size_t limit = 20);

// Status text while a scan runs, and the count text after it.
inline constexpr const char* SCANNING_TEXT = "Wait a while, I'm scanning ...";
std::string imageCountText(size_t count);
