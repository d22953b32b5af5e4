#include "core/image_scan.h"

#include "core/dir_scanner.h"

std::vector<CImageFile> scanImages(const std::string& inputDirectory, bool recursive) {
    CScanOptions options;
    options.rootDirectory = inputDirectory;
    options.recursive = recursive;
    options.includePatterns = JPEG_PATTERNS;
    CDirScanner scanner(options);
    scanner.scan();

    std::vector<CImageFile> images;
    images.reserve(scanner.hits.size());
    for (const CScanHit& hit : scanner.hits) {
        CImageFile image;
        image.setPaths(inputDirectory, hit.findData.name, hit.directory);
        image.listIndex = int(images.size());
        images.push_back(std::move(image));
    }
    return images;
}

std::string imageCountText(size_t count) {
    return "Number of images found : " + std::to_string(count) + "   ";
}
