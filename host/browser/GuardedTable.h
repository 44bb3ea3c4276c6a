// A copy of the browser's function table that claims a chosen `size` and
// ends exactly where a PAGE_NOACCESS page begins, so that a plug-in reading
// one byte past `size` faults instead of reading a neighbour's memory.
#ifndef MORVANE_HOST_GUARDED_TABLE_H
#define MORVANE_HOST_GUARDED_TABLE_H

#include "Browser.h"

namespace host {

class GuardedTable {
public:
    // The first `size` bytes of the browser's table (zeros past its end),
    // with `size` written into the copy.
    GuardedTable(const Browser& browser, uint16_t size);
    virtual ~GuardedTable();
    GuardedTable(const GuardedTable&) = delete;
    GuardedTable& operator=(const GuardedTable&) = delete;

    // Null when the two pages could not be had.
    NPNetscapeFuncs* Table() const;

private:
    void* pages_;
    NPNetscapeFuncs* table_;
};

}  // namespace host

#endif
