/*
 * Builds the image list from a CDirScanner run over the JPEG patterns, numbering each hit in scan
 * order, and formats the count and unreadable-folder texts; withinFolders matches a path's
 * ancestors against walked folder identities.
 */
#include "core/image_scan.h"

#include "core/dir_scanner.h"

std::vector<CImageFile> scanImages(const std::string& inputDirectory, bool recursive,
                                   std::vector<CScanProblem>* unreadable, CFolderIds* folders) {
    CScanOptions options;
    options.rootDirectory = inputDirectory;
    options.recursive = recursive;
    options.includePatterns = JPEG_PATTERNS;
    CDirScanner scanner(options);
    scanner.scan();
    // Each output is assigned only when its pointer is given.
    if (unreadable) *unreadable = scanner.problems;
    if (folders) *folders = scanner.folders();

    std::vector<CImageFile> images;
    images.reserve(scanner.hits.size());
    for (const CScanHit& hit : scanner.hits) {
        CImageFile image;
        image.setPaths(inputDirectory, hit.findData.name, hit.directory);
        // Taken before the push, so entry i gets index i.
        image.listIndex = int(images.size());
        images.push_back(std::move(image));
    }
    return images;
}

std::string imageCountText(size_t count) {
    return "Number of images found : " + std::to_string(count) + "   ";
}

std::string unreadableFoldersText(const std::vector<CScanProblem>& unreadable, size_t limit) {
    std::string text;
    for (size_t i = 0; i < unreadable.size() && i < limit; ++i)
        text += unreadable[i].directory + " (" + platform::errorText(unreadable[i].error) + ")\n";
    // With 25 problems and a limit of 20: twenty lines, then "and 5 more".
    if (unreadable.size() > limit) text += "and " + std::to_string(unreadable.size() - limit) + " more\n";
    return text;
}

bool withinFolders(const std::string& path, const CFolderIds& folders) {
    // The first ancestor that matches ends the search with true.
    for (const auto& id : platform::ancestorIdentities(path))
        if (folders.count(id)) return true;
    return false;
}
