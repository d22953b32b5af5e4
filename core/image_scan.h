// The image list built from an input directory: every file whose name ends in
// .jpg, .JPG, .jpeg or .JPEG, in scan order, row i being entry i.
#pragma once

#include <string>
#include <vector>

#include "core/dir_scanner.h"
#include "core/image_file.h"

inline constexpr const char* JPEG_PATTERNS = "*.jpg;*.JPG;*.jpeg;*.JPEG";

// The folders of an input tree, by identity: the run writes into none of them.
using CFolderIds = std::set<std::pair<dev_t, ino_t>>;

// Folders that could not be read whole are added to unreadable, and every folder walked
// to folders, when given.
std::vector<CImageFile> scanImages(const std::string& inputDirectory, bool recursive,
                                   std::vector<CScanProblem>* unreadable = nullptr, CFolderIds* folders = nullptr);

// Whether the folder at path, or one of its ancestors, is one of the folders (links and
// bind mounts seen through): an output folder there would be scanned as input.
bool withinFolders(const std::string& path, const CFolderIds& folders);

// One line per folder that could not be read, with the system's reason.
std::string unreadableFoldersText(const std::vector<CScanProblem>& unreadable, size_t limit = 20);

// Status text while a scan runs, and the count text after it.
inline constexpr const char* SCANNING_TEXT = "Wait a while, I'm scanning ...";
std::string imageCountText(size_t count);
