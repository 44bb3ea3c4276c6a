// The benchmarked paths and their targets, shared by the native benchmark
// and the benchmark of the shipped DLL, in the order they are printed.
#ifndef MORVANE_BENCH_PATH_TARGETS_H
#define MORVANE_BENCH_PATH_TARGETS_H

struct PathTarget {
    const char* name;       // in the "path NAME ..." and "shipped NAME ..." lines
    const char* operation;  // in the table
    double ratioTarget;     // the plug-in within this many times the direct call
};

// Every path within this many times its floor.
constexpr double kFloorRatioTarget = 1.5;

constexpr PathTarget kPathTargets[] = {
    {"MoveAxes", "page to component: MoveAxes(3.7)", 4},
    {"AddRecordInfo", "page to component: AddRecordInfo(2, 64-byte text)", 2},
    {"SetSelectionByTime", "page to component: SetSelectionByTime(100, true, 200.5)", 4},
    {"OnOpenNetPlayByTime", "component to page: OnOpenNetPlayByTime (3725, -1)", 5},
    {"BackUpBeginTimeChanged", "component to page: BackUpBeginTimeChanged (7, -3)", 5},
    {"BackUpEndTimeChanged", "component to page: BackUpEndTimeChanged (86399, 120)", 5},
    {"OnHoldingMouseByTime", "component to page: OnHoldingMouseByTime (59, 12, -7)", 5},
};

#endif
