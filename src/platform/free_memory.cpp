#include "platform/free_memory.h"

#include <malloc.h>

namespace korimo::platform {

FreeMemoryWhenDone::~FreeMemoryWhenDone()
{
    // Every free page of every arena, not only the top of the heap: what the work freed lies
    // between blocks that stay.
    ::malloc_trim(0);
}

} // namespace korimo::platform
