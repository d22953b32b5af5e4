/*
 * Sets an image record's name, joined full path and input-relative path.
 */
#include "core/image_file.h"

#include "core/paths.h"

void CImageFile::setPaths(const std::string& inputDirectory, const std::string& name,
                          const std::string& foundIn) {
    fileName = name;
    fullPath = joinPath(foundIn, name);
    const auto at = fullPath.find(inputDirectory);
    // If no occurrence is found, the relative path is the whole full path.
    relativePath = at == std::string::npos ? fullPath : fullPath.substr(at + inputDirectory.size());
}
