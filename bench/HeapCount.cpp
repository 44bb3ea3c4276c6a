// Every replaceable form of operator new counts; the deletes go with them.
#include "HeapCount.h"

#include <cstdlib>
#include <new>

namespace {

unsigned long allocations = 0;

void* Allocate(std::size_t size) {
    // Counts the request, even one that malloc then fails.
    ++allocations;
    // malloc(0) may return null, which the throwing forms would take for exhausted memory; one
    // byte gives a distinct block.
    return std::malloc(size ? size : 1);
}

}  // namespace

unsigned long HeapAllocations() { return allocations; }

void* operator new(std::size_t size) {
    if (void* block = Allocate(size)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* block = Allocate(size)) return block;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
// Each delete form must end in free, because each new form takes its block from malloc. Replacing
// only some of them could hand a block to the wrong allocator.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
