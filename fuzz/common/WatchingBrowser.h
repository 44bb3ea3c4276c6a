// The host's browser, also keeping the size of each live NPN_MemAlloc block
// and counting the requests, so that a fuzz target can see how the plug-in
// copies a text and that it gives every block back.
#ifndef MORVANE_FUZZ_WATCHING_BROWSER_H
#define MORVANE_FUZZ_WATCHING_BROWSER_H

#include <cstdint>
#include <map>

#include "Browser.h"

class WatchingBrowser : public host::Browser {
public:
    void* MemAlloc(uint32_t size) override;
    void MemFree(void* block) override;

    // The size of the live block that starts at `at`; false when no block does.
    bool BlockSize(const void* at, uint32_t& size) const;
    // Requests made, whether or not they were granted.
    unsigned Requests() const { return requests; }

private:
    std::map<const void*, uint32_t> sizes;
    unsigned requests = 0;
};

#endif
