// NP_Initialize with browser tables of every size, each in a heap block of
// exactly its size: AddressSanitizer stops the run at any read past the
// browser's size, and an entry that lies beyond it must stay null.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Browser.h"
#include "entry/BrowserFunctions.h"
#include "entry/EntryPoints.h"

namespace {

// The plug-in's own table layout, as the size of a pointer gives it here.
constexpr size_t kHeader = offsetof(NPNetscapeFuncs, geturl);
constexpr size_t kEntries = (sizeof(NPNetscapeFuncs) - kHeader) / sizeof(void*);

void* EntryAt(const NPNetscapeFuncs& table, size_t index) {
    void* entry;
    std::memcpy(&entry, reinterpret_cast<const char*>(&table) + kHeader + index * sizeof(void*), sizeof entry);
    return entry;
}

TEST(BrowserTable, NothingPastTheBrowsersSizeIsReadOrTaken) {
    host::Browser browser;
    NPNetscapeFuncs full;
    std::memcpy(&full, browser.Functions(), sizeof full);
    // Every entry non-null, so that a taken entry shows.
    for (size_t index = 0; index < kEntries; ++index) {
        if (EntryAt(full, index) != nullptr) continue;
        void* marker = reinterpret_cast<void*>(0x1000 + index);
        std::memcpy(reinterpret_cast<char*>(&full) + kHeader + index * sizeof(void*), &marker, sizeof marker);
    }

    for (size_t size = kHeader; size <= sizeof(NPNetscapeFuncs); ++size) {
        full.size = static_cast<uint16_t>(size);
        std::unique_ptr<char[]> block(new char[size]);
        std::memcpy(block.get(), &full, size);
        browserFuncs = NPNetscapeFuncs();
        const NPError answer = NP_Initialize(reinterpret_cast<NPNetscapeFuncs*>(block.get()));
        if (size < kBrowserTableMinimumSize) {
            EXPECT_EQ(NPERR_INVALID_FUNCTABLE_ERROR, answer) << size;
            continue;
        }
        ASSERT_EQ(NPERR_NO_ERROR, answer) << size;
        EXPECT_EQ(size, browserFuncs.size);
        EXPECT_EQ(full.memalloc, browserFuncs.memalloc);
        EXPECT_EQ(full.releasevariantvalue, browserFuncs.releasevariantvalue) << size;
        for (size_t index = 0; index < kEntries; ++index) {
            if (kHeader + (index + 1) * sizeof(void*) <= size) continue;
            EXPECT_EQ(nullptr, EntryAt(browserFuncs, index)) << "entry " << index << " of a table of " << size;
        }
    }
}

}  // namespace
