/*
 * Builds a copy of the function table whose last byte touches an inaccessible page.
 */
#include "GuardedTable.h"

#include <algorithm>
#include <cstring>

#include <windows.h>

namespace host {

GuardedTable::GuardedTable(const Browser& browser, uint16_t size) : pages_(nullptr), table_(nullptr) {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const size_t page = system.dwPageSize;
    // Fewer than two bytes cannot hold the size field, and more than a page does not fit; table_
    // then stays null.
    if (size < sizeof(uint16_t) || size > page)
        return;
    pages_ = VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!pages_)
        return;
    // With pages of 4096 bytes and size 100, the copy runs from offset 3996 to 4096.
    auto* start = static_cast<unsigned char*>(pages_) + page - size;
    std::memcpy(start, browser.TableBytes(), std::min<size_t>(size, Browser::TableSize()));
    // Has to follow the copy above, which fills these same first bytes.
    std::memcpy(start, &size, sizeof size);
    DWORD previous;
    VirtualProtect(static_cast<unsigned char*>(pages_) + page, page, PAGE_NOACCESS, &previous);
    table_ = reinterpret_cast<NPNetscapeFuncs*>(start);
}

GuardedTable::~GuardedTable() {
    if (pages_)
        VirtualFree(pages_, 0, MEM_RELEASE);
}

NPNetscapeFuncs* GuardedTable::Table() const { return table_; }

}  // namespace host
