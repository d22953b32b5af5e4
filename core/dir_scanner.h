// A directory scanner: walks a directory, and on request its sub-directories depth
// first, and collects the files whose names match a ';'-separated list of wildcard
// patterns ('*' any run, '?' one character, case counts).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/filesystem.h"

struct CScanOptions {
    std::string rootDirectory;  // used unchanged; a trailing '/' is allowed
    bool recursive = false;
    std::string includePatterns;
    std::string excludeFilePatterns;
    std::string excludeDirPatterns;
};

struct CScanHit {
    platform::FindData findData;
    std::string directory;  // rootDirectory, joined with each sub-directory on the way down
};

class CDirScanner {
public:
    explicit CDirScanner(CScanOptions options) : options_(std::move(options)) {}

    // Empties hits, then walks the root. A directory that cannot be read adds nothing.
    void scan();

    static bool matchPatternList(const std::string& name, const std::string& patterns);
    static bool matchPattern(const std::string& pattern, const std::string& name);

    std::vector<CScanHit> hits;

private:
    struct DirId {
        dev_t device;
        ino_t inode;
    };
    void walk(const std::string& directory);
    bool accept(const platform::FindData& entry) const;

    CScanOptions options_;
    // Directories on the current path of the walk: a link back into one of them is
    // not entered again, so a link loop cannot recurse forever.
    std::vector<DirId> path_;
};
