/*
 * Hands out blocks from a private Windows heap; destroying the heap frees whatever is still
 * allocated in it.
 */
#include "NameHeap.h"

#include <windows.h>

namespace bridge {

NameHeap::NameHeap() : heap_(HeapCreate(0, 0, 0)) {}

NameHeap::~NameHeap() {
    if (heap_)
        HeapDestroy(heap_);
}

void* NameHeap::Allocate(size_t bytes) { return heap_ ? HeapAlloc(heap_, 0, bytes) : nullptr; }

void NameHeap::Free(void* block) { HeapFree(heap_, 0, block); }

}  // namespace bridge
