/*
 * Lists the files under a root directory whose names match ';'-separated patterns with '*' and
 * '?'. scan resets hits, problems and the visited set, then walk recurses through the tree. walk
 * filters each entry through accept, gathers regular files together with their directory in hits,
 * and records enumeration errors in problems.
 */
#include "core/dir_scanner.h"

#include "core/paths.h"

namespace {

bool sameChar(char pattern, char name) { return pattern == '?' || pattern == name; }

// Whether run (with '?') occurs somewhere in name.
bool occursIn(const std::string& run, const std::string& name) {
    if (run.size() > name.size()) return false;
    for (size_t at = 0; at + run.size() <= name.size(); ++at) {
        size_t k = 0;
        while (k < run.size() && sameChar(run[k], name[at + k])) ++k;
        if (k == run.size()) return true;
    }
    return false;
}

}  // namespace

// Matching is case-sensitive, and '?' matches any one character. For "*.jpg" against "a.jpg" the
// head is empty, the tail ".jpg" matches the last four characters, and there is no middle run.
// Without a '*', pattern and name must have the same length.
bool CDirScanner::matchPattern(const std::string& pattern, const std::string& name) {
    const size_t firstStar = pattern.find('*');
    // Head: the characters before the first '*' against the name's first characters.
    if (firstStar != 0) {
        const size_t headLength = firstStar == std::string::npos ? pattern.size() : firstStar;
        if (firstStar == std::string::npos && pattern.size() != name.size()) return false;
        if (headLength > name.size()) return false;
        for (size_t i = 0; i < headLength; ++i)
            if (!sameChar(pattern[i], name[i])) return false;
    }
    if (firstStar == std::string::npos) return true;

    // Tail: the characters after the last '*' against the name's last characters.
    const size_t lastStar = pattern.rfind('*');
    const size_t tailLength = pattern.size() - lastStar - 1;
    if (tailLength > name.size()) return false;
    for (size_t k = 1; k <= tailLength; ++k)
        if (!sameChar(pattern[pattern.size() - k], name[name.size() - k])) return false;

    // Middle: each run between two '*' somewhere in the name, in any order.
    size_t start = firstStar + 1;
    // For "a*b*c", the runs lie between the first and the last '*', so only "b" is searched for.
    while (start <= lastStar) {
        const size_t end = pattern.find('*', start);
        if (!occursIn(pattern.substr(start, end - start), name)) return false;
        start = end + 1;
    }
    return true;
}

bool CDirScanner::matchPatternList(const std::string& name, const std::string& patterns) {
    // An empty list matches nothing: an empty include list accepts no file, and an empty exclude
    // list excludes nothing.
    if (patterns.empty()) return false;
    size_t start = 0;
    for (;;) {
        const size_t end = patterns.find(';', start);
        if (matchPattern(patterns.substr(start, end - start), name)) return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

bool CDirScanner::accept(const platform::FindData& entry) const {
    // Directories are judged only by the directory exclude patterns.
    if (entry.isDirectory) return !matchPatternList(entry.name, options_.excludeDirPatterns);
    return matchPatternList(entry.name, options_.includePatterns) &&
           !matchPatternList(entry.name, options_.excludeFilePatterns);
}

void CDirScanner::scan() {
    hits.clear();
    problems.clear();
    visited_.clear();
    dev_t device;
    ino_t inode;
    // The root is marked as visited first, so a link back to it is not walked again.
    if (platform::fileIdentity(options_.rootDirectory, device, inode)) visited_.insert({device, inode});
    walk(options_.rootDirectory);
}

void CDirScanner::walk(const std::string& directory) {
    std::vector<platform::FindData> entries;
    int error = 0;
    platform::enumerateDirectory(directory, entries, &error);
    // An enumeration error is recorded, and whatever entries were read are still processed.
    if (error != 0) problems.push_back({directory, error});
    for (platform::FindData& entry : entries) {
        if (!accept(entry)) continue;
        if (entry.isDirectory) {
            if (!options_.recursive) continue;
            // Each directory is entered only once, by device and inode, which stops cycles through
            // links.
            if (!visited_.insert({entry.device, entry.inode}).second) continue;
            walk(joinPath(directory, entry.name));
            continue;
        }
        // A FIFO, a device or a dangling link named like a photo is not an image.
        if (!entry.isRegular) continue;
        hits.push_back({std::move(entry), directory});
    }
}
