// Counts the program's operator new calls, so that a benchmark can tell how
// many heap allocations one operation makes.
#ifndef MORVANE_BENCH_HEAP_COUNT_H
#define MORVANE_BENCH_HEAP_COUNT_H

unsigned long HeapAllocations();

#endif
