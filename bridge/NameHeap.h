// The memory of the member names that pages name: a heap of its own, whose
// pages the system takes back as the names go with their pages, so that a
// page that named a great many leaves nothing behind. (The C runtime's heap,
// under Wine, keeps most of what it once had.)
#ifndef MORVANE_BRIDGE_NAME_HEAP_H
#define MORVANE_BRIDGE_NAME_HEAP_H

#include "Browser.h"

namespace bridge {

class NameHeap : public host::NameMemory {
public:
    NameHeap();
    ~NameHeap() override;
    NameHeap(const NameHeap&) = delete;
    NameHeap& operator=(const NameHeap&) = delete;

    void* Allocate(size_t bytes) override;
    void Free(void* block) override;

private:
    void* heap_;
};

}  // namespace bridge

#endif
