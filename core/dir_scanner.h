// A directory scanner: walks a directory, and on request its sub-directories depth
// first, and collects the files whose names match a ';'-separated list of wildcard
// patterns ('*' any run, '?' one character, case counts).
#pragma once

#include <set>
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

// A folder that the walk could not read whole: what it held is missing from hits.
struct CScanProblem {
    std::string directory;
    int error = 0;  // errno value
};

struct CScanHit {
    platform::FindData findData;
    std::string directory;  // rootDirectory, joined with each sub-directory on the way down
};

class CDirScanner {
public:
    explicit CDirScanner(CScanOptions options) : options_(std::move(options)) {}

    // Empties hits, then walks the root. Only regular files (links followed) are hits. A
    // directory that cannot be read adds nothing to hits and is named in problems.
    void scan();

    static bool matchPatternList(const std::string& name, const std::string& patterns);
    static bool matchPattern(const std::string& pattern, const std::string& name);

    std::vector<CScanHit> hits;
    std::vector<CScanProblem> problems;
    // Every folder walked, by identity (device, inode).
    const std::set<std::pair<dev_t, ino_t>>& folders() const { return visited_; }

private:
    void walk(const std::string& directory);
    bool accept(const platform::FindData& entry) const;

    CScanOptions options_;
    // Every directory entered so far, by identity: each real directory is walked once,
    // so neither a link loop nor sibling links to one another can multiply the list.
    std::set<std::pair<dev_t, ino_t>> visited_;
};
