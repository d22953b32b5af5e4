// Writing an output JPEG whole or not at all: the image is encoded into a temporary
// file beside the target, flushed to disk, then renamed over the target. An existing
// output is replaced atomically and never left half-written.
#pragma once

#include <FreeImage.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Called with the temporary file once the pixels are in it and before it replaces the
// target (to add metadata); false abandons the write.
using CBeforeRename = std::function<bool(const std::string& temporaryPath)>;

// False when the file could not be written, with the errno value in error; the
// temporary file is then removed and the target is left as it was.
bool saveJpegReplacing(FIBITMAP* bitmap, const std::string& target, int quality, int* error = nullptr,
                       const CBeforeRename& beforeRename = {});

// The temporary files are named after the target and the writing process
// (".name.quorvex-<pid>-XXXXXX"). Removes those in the folder that a process no longer
// running left behind (killed mid-write) and that nothing has touched for 15 minutes;
// files of live processes, of other users, and recent ones (a writer on another
// machine or in another pid namespace) are kept.
void removeStaleTemporaries(const std::string& directory);

// The identities (device and inode) of a run's input files. A path that names one of
// them, under any spelling, through links or as a hard link, is found.
class COriginalFiles {
public:
    void add(const std::string& path);
    bool contains(const std::string& path) const;
    // The folders of the input tree (those of the originals are added with them).
    void addFolder(unsigned long long device, unsigned long long inode);
    // Whether a folder on the way from the folder up to (not including) stopAt is one of
    // the input tree's, under any name, through a link or a bind mount: nothing is
    // written there.
    bool reachesInput(const std::string& folder, unsigned long long stopDevice, unsigned long long stopInode) const;

private:
    using Id = std::pair<unsigned long long, unsigned long long>;
    mutable std::vector<Id> ids_, folders_;
    mutable bool sorted_ = true, foldersSorted_ = true;
};

// Removes the temporary file being written at this moment, if any. Safe to call from a
// signal handler, so that a program ended by a signal leaves no partial file behind.
void removeOutputInProgress();
