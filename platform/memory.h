// Memory reuse across images.
#pragma once

namespace platform {

// Each image allocates and frees bitmaps of tens of megabytes. By default glibc maps
// such blocks afresh and returns them to the kernel at every free, and the next image
// pays the page faults again. This keeps freed memory in the heap for the next image:
// one arena, no separate mappings, no trimming. Call once at program start.
void keepFreedMemoryForReuse();

}  // namespace platform
