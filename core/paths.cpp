/*
 * Joins and edits '/'-separated path strings, and creates the missing folders above a file path.
 */
#include "core/paths.h"

#include <vector>

#include "platform/filesystem.h"

std::string joinPath(const std::string& directory, const std::string& name) {
    if (name.empty()) return directory;
    std::string result = directory;
    if (!result.empty() && result.back() != '/') result += '/';
    // joinPath("/out", "/a.jpg") gives "/out/a.jpg"; only one leading slash of name is dropped.
    if (name.front() == '/')
        result.append(name, 1, std::string::npos);
    else
        result += name;
    return result;
}

std::string appendToFileName(const std::string& path, const std::string& text) {
    const auto dot = path.rfind('.');
    if (dot == std::string::npos) return path + text;
    const std::string extension = path.substr(dot + 1);
    // For "/in.d/file" the text after the last dot contains '/', so text is appended at the end;
    // "a.jpg" with "_s" gives "a_s.jpg".
    if (extension.find('/') != std::string::npos) return path + text;
    return path.substr(0, dot) + text + "." + extension;
}

bool createDirectoriesFor(const std::string& path) {
    // Only absolute paths; the root always exists.
    if (path.size() < 2 || path.front() != '/') return false;

    auto parentOf = [](const std::string& p) {
        const auto slash = p.rfind('/');
        return slash == 0 ? std::string("/") : p.substr(0, slash);
    };
    std::string dir = parentOf(path);
    std::vector<std::string> missing;
    // Climbs to the nearest existing ancestor, collecting the missing ones; a missing root means
    // failure.
    while (!platform::pathExists(dir)) {
        if (dir == "/") return false;
        missing.push_back(dir);
        dir = parentOf(dir);
    }
    // The collected folders are created from the back of the vector, shallowest first, so each
    // one's parent already exists.
    while (!missing.empty()) {
        if (!platform::createDirectory(missing.back())) return false;
        missing.pop_back();
    }
    return true;
}
