// One JPEG file of the image list.
#pragma once

#include <string>

class CImageFile {
public:
    CImageFile() = default;
    CImageFile(const CImageFile&) = default;
    CImageFile& operator=(const CImageFile&) = default;
    virtual ~CImageFile() = default;

    // Called by the scan for each hit. foundIn starts with inputDirectory, so the
    // relative path is what follows its first occurrence in the full path.
    void setPaths(const std::string& inputDirectory, const std::string& name,
                  const std::string& foundIn);

    std::string fullPath;
    std::string fileName;
    std::string relativePath;  // begins with '/' unless the input directory ends with one
    int listIndex = 0;
    int width = 0;   // from the JPEG header; 0 until analysed
    int height = 0;
    int newWidth = 0;
    int newHeight = 0;
    bool analysed = false;
};
