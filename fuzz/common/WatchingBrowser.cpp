/*
 * Keeps a size for each granted block under its start address, so a pointer into the middle of a
 * block is not found.
 */
#include "WatchingBrowser.h"

void* WatchingBrowser::MemAlloc(uint32_t size) {
    ++requests;
    void* block = host::Browser::MemAlloc(size);
    if (block != nullptr) sizes[block] = size;
    return block;
}

void WatchingBrowser::MemFree(void* block) {
    sizes.erase(block);
    host::Browser::MemFree(block);
}

bool WatchingBrowser::BlockSize(const void* at, uint32_t& size) const {
    const auto found = sizes.find(at);
    if (found == sizes.end()) return false;
    size = found->second;
    return true;
}
