#include "platform/memory.h"

#include <malloc.h>

namespace platform {

void keepFreedMemoryForReuse() {
    // Large blocks come from the heap, which can hold them whatever their size...
    mallopt(M_MMAP_MAX, 0);
    // ...and freed memory stays there for the next image.
    mallopt(M_TRIM_THRESHOLD, -1);
    // Worker threads share the main heap, so what one frees the next image can reuse.
    mallopt(M_ARENA_MAX, 1);
}

}  // namespace platform
