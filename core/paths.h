// Path rules that map an input file to its output file. Paths are byte strings
// with '/' as separator.
#pragma once

#include <string>

// directory + '/' + name, with exactly one separator between them (a leading '/'
// of name is dropped). An empty name gives the directory; an empty directory, the name.
std::string joinPath(const std::string& directory, const std::string& name);

// Inserts text before the file name's extension, or appends it when the file name
// has no dot (a dot in a directory name does not count).
std::string appendToFileName(const std::string& path, const std::string& text);

// Creates the missing parent directories of a file path, shallowest first.
// The path must be absolute; false when a directory cannot be created.
bool createDirectoriesFor(const std::string& path);
