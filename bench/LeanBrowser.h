// A browser for the benchmarks that does no more than a browser must: real
// reference counts, memory blocks from malloc, calls of an object's own
// class. It counts NPN_MemAlloc blocks, and has no bookkeeping of its own on
// any path, so that what is timed is the plug-in's work.
#ifndef MORVANE_BENCH_LEAN_BROWSER_H
#define MORVANE_BENCH_LEAN_BROWSER_H

#include "entry/NpapiRecords.h"

// The table to hand to NP_Initialize.
NPNetscapeFuncs* LeanBrowserFunctions();
// NPN_MemAlloc blocks handed out so far.
unsigned long LeanBrowserBlocks();

#endif
