// Writing an output JPEG whole or not at all: the image is encoded into a temporary
// file beside the target, flushed to disk, then renamed over the target. An existing
// output is replaced atomically and never left half-written.
#pragma once

#include <FreeImage.h>

#include <string>

// False when the file could not be written; the temporary file is then removed and
// the target is left as it was.
bool saveJpegReplacing(FIBITMAP* bitmap, const std::string& target, int quality);

// Removes the temporary file being written at this moment, if any. Safe to call from a
// signal handler, so that a program ended by a signal leaves no partial file behind.
void removeOutputInProgress();
