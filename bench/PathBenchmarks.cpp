// The plug-in's two hot paths, each beside the least it could cost:
//   page to component: a member call through the scriptable object beside a
//   direct call of the same component operation (and, for a text, the
//   direct call with the text copy that the plug-in must make);
//   component to page: a component message through the window procedure to
//   a registered callback beside a direct NPN_InvokeDefault of it, with the
//   result given back as any correct caller does;
// and each beside its floor (Floors.h), the least code with the same
// observable result. Each also counts the heap allocations (operator new)
// and the NPN_MemAlloc blocks of one operation. The figures are printed as a
// table with the targets beside them, then one line per path for scripts;
// nothing is asserted.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Floors.h"
#include "HeapCount.h"
#include "KeepingComponent.h"
#include "LeanBrowser.h"
#include "PageSide.h"
#include "PathTargets.h"
#include "component/TimelineComponent.h"
#include "entry/BrowserFunctions.h"
#include "entry/EntryPoints.h"
#include "instance/PluginInstance.h"
#include "relay/PluginWindowProc.h"

namespace {

using namespace bench;

// The component is a member and lives as long as the source, so releasing it has nothing to do.
class KeepingSource : public ComponentSource {
public:
    TimelineComponent* GetComponent() override { return &component; }
    void ReleaseComponent(TimelineComponent*) override {}
    KeepingComponent component;
};

// One embedding on a window, with its component and a callback registered
// for the four events, set up once for all benchmarks.
struct Embedding {
    Embedding() : npp() {
        // First, because the object, identifier and floor calls further down go through the
        // browser's table.
        NP_Initialize(LeanBrowserFunctions());
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = WindowsOwnProcedure;
        windowClass.lpszClassName = "MorvaneBenchWindow";
        RegisterClassA(&windowClass);
        window = CreateWindowA(windowClass.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
        instance = new PluginInstance(&npp, source);
        // pdata is a void pointer, so it must hold the address of the very type it is cast back
        // to. The base part of an object may lie at another address than the whole.
        npp.pdata = static_cast<PluginInstanceBase*>(instance);
        NPWindow npWindow = {};
        npWindow.window = window;
        npWindow.type = NPWindowTypeWindow;
        // The window must exist by now, and the scriptable object is asked for only once the
        // instance has it.
        instance->Init(&npWindow);
        object = instance->GetScriptableObject();
        callback = NPN_CreateObject(&npp, &CallbackClass);
        for (const char* event :
             {"OnOpenNetPlayByTime", "BackUpBeginTimeChanged", "BackUpEndTimeChanged", "OnHoldingMouseByTime"}) {
            // The length leaves out the terminator, as an NPString carries its length apart from
            // the characters.
            const NPVariant args[] = {String(event, static_cast<uint32_t>(std::strlen(event))), Object(callback)};
            NPVariant result;
            Invoke("AddEventListener", args, 2, &result);
        }

        // Last, since it needs the callback and the browser's table. The floors get a second
        // window of the same class, so that each procedure finds its own data.
        floors.Start(&source.component, callback, windowClass.lpszClassName);
    }

    bool Invoke(const char* member, const NPVariant* args, uint32_t argCount, NPVariant* result) {
        return object->_class->invoke(object, NPN_GetStringIdentifier(member), args, argCount, result);
    }

    KeepingSource source;
    HWND window;
    NPP_t npp;
    PluginInstance* instance;
    NPObject* object;
    NPObject* callback;

    FloorSet floors;
};

Embedding& TheEmbedding() {
    // Built at the first call. main makes that call before any benchmark runs, which keeps the
    // set-up out of the timings and counts.
    static Embedding embedding;
    return embedding;
}

// The component as a caller that knows only its interface sees it.
TimelineComponent* Component() {
    TimelineComponent* component = &TheEmbedding().source.component;
    // Hides from the compiler which class the pointer leads to. Otherwise it could replace the
    // virtual call with the inlined body, and the direct figure would leave out the dispatch.
    benchmark::DoNotOptimize(component);
    return component;
}

// Allocations made while a benchmark runs, per iteration.
class Allocations {
public:
    // Remembers both totals at construction; Report divides their growth by the iterations. Make
    // one right before the loop and report right after it, or set-up allocations are counted too.
    Allocations() : heap(HeapAllocations()), blocks(LeanBrowserBlocks()) {}
    void Report(benchmark::State& state) const {
        // kAvgIterations does the division: 5000 blocks over 5000 iterations are reported as 1.
        state.counters["heap"] = benchmark::Counter(static_cast<double>(HeapAllocations() - heap),
                                                    benchmark::Counter::kAvgIterations);
        state.counters["blocks"] = benchmark::Counter(static_cast<double>(LeanBrowserBlocks() - blocks),
                                                      benchmark::Counter::kAvgIterations);
    }

private:
    unsigned long heap, blocks;
};

// A member call as the browser makes it: through the object's class.
void CallThroughClass(benchmark::State& state, NPObject* object, const char* member,
                      const std::vector<NPVariant>& args) {
    // Looked up once outside the loop, so the browser's map search is not part of the timed call.
    const NPIdentifier name = NPN_GetStringIdentifier(member);
    const uint32_t count = static_cast<uint32_t>(args.size());
    NPVariant result;
    const Allocations allocations;
    for (auto _ : state) {
        benchmark::DoNotOptimize(object->_class->invoke(object, name, args.data(), count, &result));
        // Makes the compiler treat memory as read here, so the component's stores cannot be
        // dropped or merged across iterations.
        benchmark::ClobberMemory();
    }
    allocations.Report(state);
}

void MemberCall(benchmark::State& state, const char* member, const std::vector<NPVariant>& args) {
    CallThroughClass(state, TheEmbedding().object, member, args);
}

const std::vector<NPVariant>& MoveAxesArguments() {
    // A fractional double, so that the path includes the conversion to int; the direct call passes
    // 3.
    static const std::vector<NPVariant> args = {Double(3.7)};
    return args;
}
const std::vector<NPVariant>& AddRecordInfoArguments() {
    // The variant points at the constant itself and owns nothing. It must not go to
    // NPN_ReleaseVariantValue, which would free it.
    static const std::vector<NPVariant> args = {Int(2), String(kRecord, kRecordLength)};
    return args;
}
const std::vector<NPVariant>& SetSelectionByTimeArguments() {
    // Mixes an int, a flag and a double, so each argument is checked and converted by its own
    // kind; the direct call passes 100, true and 200.
    static const std::vector<NPVariant> args = {Int(100), Flag(true), Double(200.5)};
    return args;
}

void MemberMoveAxes(benchmark::State& state) { MemberCall(state, "MoveAxes", MoveAxesArguments()); }
void FloorMoveAxes(benchmark::State& state) {
    CallThroughClass(state, &TheEmbedding().floors.moveAxes, "MoveAxes", MoveAxesArguments());
}
void DirectMoveAxes(benchmark::State& state) {
    TimelineComponent* component = Component();
    const Allocations allocations;
    for (auto _ : state) {
        component->MoveAxes(3);
        benchmark::ClobberMemory();
    }
    allocations.Report(state);
}

void MemberAddRecordInfo(benchmark::State& state) { MemberCall(state, "AddRecordInfo", AddRecordInfoArguments()); }
void FloorAddRecordInfo(benchmark::State& state) {
    CallThroughClass(state, &TheEmbedding().floors.addRecordInfo, "AddRecordInfo", AddRecordInfoArguments());
}
void DirectAddRecordInfo(benchmark::State& state) {
    TimelineComponent* component = Component();
    const char* record = kRecord;
    const Allocations allocations;
    for (auto _ : state) {
        // Repeated in each iteration so that the compiler cannot know the text, and has to pass
        // the pointer and read the first character anew.
        benchmark::DoNotOptimize(record);
        component->AddRecordInfo(2, record);
        benchmark::ClobberMemory();
    }
    allocations.Report(state);
}
// The direct call with the copy the plug-in must make: a zeroed block of the
// length plus one from the browser, given back after the call.
void DirectAddRecordInfoWithCopy(benchmark::State& state) {
    TimelineComponent* component = Component();
    const char* record = kRecord;
    const Allocations allocations;
    for (auto _ : state) {
        benchmark::DoNotOptimize(record);
        char* copy = static_cast<char*>(NPN_MemAlloc(kRecordLength + 1));
        // All 65 bytes are zeroed and 64 are then overwritten, which leaves the last one as the
        // terminator.
        std::memset(copy, 0, kRecordLength + 1);
        std::memcpy(copy, record, kRecordLength);
        component->AddRecordInfo(2, copy);
        // Freed within the iteration, so memory use stays level; the block count does not fall,
        // and shows 1 per operation.
        NPN_MemFree(copy);
        benchmark::ClobberMemory();
    }
    allocations.Report(state);
}

void MemberSetSelectionByTime(benchmark::State& state) {
    MemberCall(state, "SetSelectionByTime", SetSelectionByTimeArguments());
}
void FloorSetSelectionByTime(benchmark::State& state) {
    CallThroughClass(state, &TheEmbedding().floors.setSelectionByTime, "SetSelectionByTime",
                     SetSelectionByTimeArguments());
}
void DirectSetSelectionByTime(benchmark::State& state) {
    TimelineComponent* component = Component();
    const Allocations allocations;
    for (auto _ : state) {
        component->SetSelectionByTime(100, true, 200);
        benchmark::ClobberMemory();
    }
    allocations.Report(state);
}

// Calls the procedure as a plain function and not through SendMessage, so the system's dispatch is
// left out of the time. The window still matters, because the procedure finds its data through it.
void MessageToProcedure(benchmark::State& state, WNDPROC procedure, HWND window, UINT message, WPARAM wParam,
                        LPARAM lParam) {
    const Allocations allocations;
    for (auto _ : state) benchmark::DoNotOptimize(procedure(window, message, wParam, lParam));
    allocations.Report(state);
}
void EventThroughWindowProcedure(benchmark::State& state, UINT message, WPARAM wParam, LPARAM lParam) {
    MessageToProcedure(state, PluginWindowProc, TheEmbedding().window, message, wParam, lParam);
}
void EventThroughFloor(benchmark::State& state, UINT message, WPARAM wParam, LPARAM lParam) {
    MessageToProcedure(state, FloorWindowProc, TheEmbedding().floors.window, message, wParam, lParam);
}
// The variants are ready before the loop, so this is the bare callback call: no clock text, no
// argument building and no retain.
void DirectInvoke(benchmark::State& state, const std::vector<NPVariant>& args) {
    Embedding& embedding = TheEmbedding();
    const uint32_t count = static_cast<uint32_t>(args.size());
    NPVariant result;
    const Allocations allocations;
    for (auto _ : state) {
        const bool called = NPN_InvokeDefault(&embedding.npp, embedding.callback, args.data(), count, &result);
        // Given back after a successful call only, the same condition as in FloorWindowProc.
        if (called) NPN_ReleaseVariantValue(&result);
        benchmark::DoNotOptimize(called);
        benchmark::ClobberMemory();
    }
    allocations.Report(state);
}

// The message carries this array's address in lParam and the procedure reads it in every
// iteration, so it has to outlive the loop.
const int32_t kHeld[2] = {12, -7};

void EventOpenNetPlayByTime(benchmark::State& state) {
    // 3725 is 1 * 3600 + 2 * 60 + 5, which gives the clock text 1:2:5, without padding zeros. The
    // direct call passes that same text, and -1 comes before it.
    EventThroughWindowProcedure(state, WM_OPENNETPLAYBYTIME, 3725, -1);
}
void FloorOpenNetPlayByTime(benchmark::State& state) { EventThroughFloor(state, WM_OPENNETPLAYBYTIME, 3725, -1); }
void DirectOpenNetPlayByTime(benchmark::State& state) { DirectInvoke(state, {Int(-1), String("1:2:5", 5)}); }

void EventBackUpBeginTimeChanged(benchmark::State& state) {
    // Both values travel as numbers with no clock text, wParam first, so the direct call passes 7
    // and then -3.
    EventThroughWindowProcedure(state, WM_BACKUPBEGINTIMECHANGED, 7, -3);
}
void FloorBackUpBeginTimeChanged(benchmark::State& state) {
    EventThroughFloor(state, WM_BACKUPBEGINTIMECHANGED, 7, -3);
}
void DirectBackUpBeginTimeChanged(benchmark::State& state) { DirectInvoke(state, {Int(7), Int(-3)}); }

void EventBackUpEndTimeChanged(benchmark::State& state) {
    EventThroughWindowProcedure(state, WM_BACKUPENDTIMECHANGED, 86399, 120);
}
void FloorBackUpEndTimeChanged(benchmark::State& state) {
    EventThroughFloor(state, WM_BACKUPENDTIMECHANGED, 86399, 120);
}
void DirectBackUpEndTimeChanged(benchmark::State& state) { DirectInvoke(state, {Int(86399), Int(120)}); }

void EventHoldingMouseByTime(benchmark::State& state) {
    // The callback receives 12, -7 and then the text 0:0:59: the pair is read through lParam, and
    // the clock comes from wParam. It is the one event with three arguments.
    EventThroughWindowProcedure(state, WM_HOLDINGMOUSEBYTIME, 59, reinterpret_cast<LPARAM>(kHeld));
}
void FloorHoldingMouseByTime(benchmark::State& state) {
    EventThroughFloor(state, WM_HOLDINGMOUSEBYTIME, 59, reinterpret_cast<LPARAM>(kHeld));
}
void DirectHoldingMouseByTime(benchmark::State& state) {
    DirectInvoke(state, {Int(12), Int(-7), String("0:0:59", 6)});
}

// The least of a repetition's times: the one other tenants of a shared
// machine disturbed least.
double Least(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

// Twenty short repetitions of each, run in a shuffled order across all the
// benchmarks (see main), so that a path, its direct call and its floor meet
// the same spells of load.
constexpr int kRepetitions = 20;
// Twenty repetitions of 0.05 s ask for about one second per benchmark. The statistic's name,
// least, is the one Collector looks for, so the two must change together. The nanosecond unit
// likewise lets Collector store the time as it is reported.
#define PATH_BENCHMARK(function)                              \
    BENCHMARK(function)                                       \
        ->Unit(benchmark::kNanosecond)                        \
        ->MinTime(0.05)                                       \
        ->Repetitions(kRepetitions)                           \
        ->ComputeStatistics("least", Least)                   \
        ->ReportAggregatesOnly(true)

// The function's name becomes the benchmark's name, and kRows finds the figures by that text.
// After a rename that misses kRows the code still compiles, but the row drops out of the table.
PATH_BENCHMARK(MemberMoveAxes);
PATH_BENCHMARK(DirectMoveAxes);
PATH_BENCHMARK(FloorMoveAxes);
PATH_BENCHMARK(MemberAddRecordInfo);
PATH_BENCHMARK(DirectAddRecordInfo);
PATH_BENCHMARK(DirectAddRecordInfoWithCopy);
PATH_BENCHMARK(FloorAddRecordInfo);
PATH_BENCHMARK(MemberSetSelectionByTime);
PATH_BENCHMARK(DirectSetSelectionByTime);
PATH_BENCHMARK(FloorSetSelectionByTime);
PATH_BENCHMARK(EventOpenNetPlayByTime);
PATH_BENCHMARK(DirectOpenNetPlayByTime);
PATH_BENCHMARK(FloorOpenNetPlayByTime);
PATH_BENCHMARK(EventBackUpBeginTimeChanged);
PATH_BENCHMARK(DirectBackUpBeginTimeChanged);
PATH_BENCHMARK(FloorBackUpBeginTimeChanged);
PATH_BENCHMARK(EventBackUpEndTimeChanged);
PATH_BENCHMARK(DirectBackUpEndTimeChanged);
PATH_BENCHMARK(FloorBackUpEndTimeChanged);
PATH_BENCHMARK(EventHoldingMouseByTime);
PATH_BENCHMARK(DirectHoldingMouseByTime);
PATH_BENCHMARK(FloorHoldingMouseByTime);

struct Figures {
    double nanoseconds = 0;
    double heap = 0;
    double blocks = 0;
};

// Keeps the least of each benchmark's repetitions and prints nothing; the
// full figures go where --benchmark_out says.
class Collector : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context& context) override {
        std::printf("%d CPUs at %.0f MHz\n", context.cpu_info.num_cpus, context.cpu_info.cycles_per_second / 1e6);
        // Returning false here would tell the library not to run the benchmarks.
        return true;
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // The library also reports its own aggregates, such as the mean and the median; they
            // are passed over, as are failed runs.
            if (run.error_occurred || run.aggregate_name != "least") continue;
            // The bare function name, without the suffixes for minimum time and repetitions that
            // the full name carries, so it equals the names in kRows.
            Figures& figures = byName[run.run_name.function_name];
            figures.nanoseconds = run.GetAdjustedRealTime();
            // The least is taken of the counters too, apart from the time, so an allocation made
            // in only some of the repetitions does not show here.
            figures.heap = Counted(run, "heap");
            figures.blocks = Counted(run, "blocks");
        }
    }

    std::map<std::string, Figures> byName;

private:
    static double Counted(const Run& run, const char* name) {
        const auto found = run.counters.find(name);
        // A counter that is absent reads as 0, which looks the same as a path that allocated
        // nothing.
        return found == run.counters.end() ? 0 : found->second.value;
    }
};

// Joins one target to the names of the three benchmarks it is judged by. It refers to the target
// and does not copy it, so the targets must outlive the row.
struct Row {
    const PathTarget& target;
    const char* plugin;
    const char* direct;
    const char* floor;
    double blocksTarget;  // the text copies the plug-in must make
};

// Targets are matched by position, so a change of order in kPathTargets must be followed here.
// AddRecordInfo is held against the direct call with the copy and is allowed one block; the others
// are allowed none.
const Row kRows[] = {
    {kPathTargets[0], "MemberMoveAxes", "DirectMoveAxes", "FloorMoveAxes", 0},
    {kPathTargets[1], "MemberAddRecordInfo", "DirectAddRecordInfoWithCopy", "FloorAddRecordInfo", 1},
    {kPathTargets[2], "MemberSetSelectionByTime", "DirectSetSelectionByTime", "FloorSetSelectionByTime", 0},
    {kPathTargets[3], "EventOpenNetPlayByTime", "DirectOpenNetPlayByTime", "FloorOpenNetPlayByTime", 0},
    {kPathTargets[4], "EventBackUpBeginTimeChanged", "DirectBackUpBeginTimeChanged", "FloorBackUpBeginTimeChanged", 0},
    {kPathTargets[5], "EventBackUpEndTimeChanged", "DirectBackUpEndTimeChanged", "FloorBackUpEndTimeChanged", 0},
    {kPathTargets[6], "EventHoldingMouseByTime", "DirectHoldingMouseByTime", "FloorHoldingMouseByTime", 0},
};

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

void PrintTable(const std::map<std::string, Figures>& figures) {
    // Refers into kRows and the figures, so the map must keep its entries until the last line is
    // printed.
    struct Measured {
        const Row& row;
        const Figures& plugin;
        double direct, floor, ratio, floorRatio;
    };
    std::vector<Measured> measured;
    for (const Row& row : kRows) {
        const auto plugin = figures.find(row.plugin);
        const auto direct = figures.find(row.direct);
        const auto floor = figures.find(row.floor);
        // A filter on the command line may leave out one of the three; the row is then skipped, as
        // its ratios could not be formed.
        if (plugin == figures.end() || direct == figures.end() || floor == figures.end()) continue;
        const double nanoseconds = plugin->second.nanoseconds;
        // A plug-in time of 60 ns with 20 direct and 50 for the floor gives the ratios 3.00 and
        // 1.20.
        measured.push_back({row, plugin->second, direct->second.nanoseconds, floor->second.nanoseconds,
                            nanoseconds / direct->second.nanoseconds, nanoseconds / floor->second.nanoseconds});
    }

    std::printf("\n%-55s %8s %8s %8s %6s %6s %6s %6s %5s %6s  %s\n", "operation", "plug-in", "direct", "floor", "ratio",
                "target", "floor", "target", "heap", "blocks", "targets");
    for (const Measured& m : measured) {
        // Both limits must hold, and a ratio equal to its limit still passes.
        const bool timeMet = m.ratio <= m.row.target.ratioTarget && m.floorRatio <= kFloorRatioTarget;
        // The counts are averages, so 0.005 of slack forgives a stray allocation: one in 1000
        // operations is 0.001 and passes, while one in 100 is 0.01 and is reported as missed.
        const bool allocationMet = m.plugin.heap < 0.005 && m.plugin.blocks < m.row.blocksTarget + 0.005;
        std::printf("%-55s %8.1f %8.1f %8.1f %6.2f %5.0fx %6.2f %5.1fx %5.2f %6.2f  time %s, allocations %s\n",
                    m.row.target.operation, m.plugin.nanoseconds, m.direct, m.floor, m.ratio, m.row.target.ratioTarget, m.floorRatio,
                    kFloorRatioTarget, m.plugin.heap, m.plugin.blocks, Verdict(timeMet), Verdict(allocationMet));
    }
    // This benchmark has no row of its own; set beside the AddRecordInfo row, it shows what the
    // copy adds to the direct call.
    const auto plain = figures.find("DirectAddRecordInfo");
    if (plain != figures.end())
        std::printf("(AddRecordInfo's direct call without the text copy: %.1f ns)\n", plain->second.nanoseconds);
    // The limits are written out in this text, apart from the constants that decide the verdicts,
    // so a changed target must be changed here too.
    std::printf("Times in ns per operation (the least of %d interleaved repetitions); ratio: plug-in / direct;\n"
                "floor: plug-in / floor; heap: operator new calls per operation; blocks: NPN_MemAlloc blocks per\n"
                "operation.\n"
                "Targets: member calls within 4x the direct call (AddRecordInfo within 2x the direct call with\n"
                "the text copy), events within 5x the direct NPN_InvokeDefault, every path within 1.5x its\n"
                "floor; no allocation beyond the text copies.\n\n",
                kRepetitions);
    // Prints the rows of the table again under the targets' short names, as pairs of key and
    // value. Skipped rows are absent here as well, so a script cannot count on finding every path.
    for (const Measured& m : measured)
        std::printf("path %s plugin_ns %.1f direct_ns %.1f floor_ns %.1f ratio %.2f floor_ratio %.2f heap %.2f "
                    "blocks %.2f\n",
                    m.row.target.name, m.plugin.nanoseconds, m.direct, m.floor, m.ratio, m.floorRatio, m.plugin.heap,
                    m.plugin.blocks);
}

}  // namespace

int main(int argc, char** argv) {
    // Interleaved unless the command line says otherwise: a later flag wins.
    std::vector<char*> arguments(argv, argv + argc);
    // An array and not a string literal, because the argument list holds pointers to writable
    // characters.
    char interleaved[] = "--benchmark_enable_random_interleaving=true";
    // Goes in right after the program's name, ahead of the user's own flags: a list of program and
    // filter becomes program, interleaving, filter.
    arguments.insert(arguments.begin() + 1, interleaved);
    argc = static_cast<int>(arguments.size());
    argv = arguments.data();
    // Takes the flags it knows out of the list and lowers argc, so whatever is left for the next
    // check is a mistake in the command line.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TheEmbedding();
    Collector collector;
    // Passing a reporter replaces the library's console output, so the table below is printed from
    // what the collector kept.
    benchmark::RunSpecifiedBenchmarks(&collector);
    PrintTable(collector.byName);
    benchmark::Shutdown();
    return 0;
}
