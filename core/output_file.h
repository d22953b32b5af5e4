// Writing an output JPEG whole or not at all: the image is encoded into a temporary
// file beside the target, flushed to disk, then renamed over the target. An existing
// output is replaced atomically and never left half-written.
#pragma once

#include <FreeImage.h>

#include <string>
#include <utility>
#include <vector>

// False when the file could not be written; the temporary file is then removed and
// the target is left as it was.
bool saveJpegReplacing(FIBITMAP* bitmap, const std::string& target, int quality);

// The identities (device and inode) of a run's input files. A path that names one of
// them, under any spelling, through links or as a hard link, is found.
class COriginalFiles {
public:
    void add(const std::string& path);
    bool contains(const std::string& path) const;

private:
    mutable std::vector<std::pair<unsigned long long, unsigned long long>> ids_;
    mutable bool sorted_ = true;
};

// Whether the JPEG's header (read by the decoder itself, without its pixels) declares at
// most maxMegapixels million pixels. A file whose header cannot be read passes: the
// decoder then refuses it.
bool withinPixelLimit(const std::string& path, int maxMegapixels);

// Removes the temporary file being written at this moment, if any. Safe to call from a
// signal handler, so that a program ended by a signal leaves no partial file behind.
void removeOutputInProgress();
