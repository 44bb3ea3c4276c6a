// The plug-in's hot paths in the DLL that ships: the release npMorvane.dll
// loaded as a browser loads it (NP_GetEntryPoints, NP_Initialize, NPP_New,
// NPP_SetWindow on a real window, the scriptable object from NPP_GetValue),
// with the lean browser and a lean component beside it. Each path is timed
// beside its direct call and its floor (Floors.h), which this program
// compiles with the plug-in's own compiler and options:
//   a member call through the object's class invoke, as a browser makes it;
//   a component message through the plug-in's window procedure called
//   directly (the system's dispatch of a message is not the plug-in's cost),
//   to a callback registered for it.
// Each figure is the least, over interleaved repetitions in a shuffled order,
// of the time per operation of a batch long enough to dwarf the timer.
// Nothing is asserted; one "shipped NAME ..." line per path is printed.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ConventionCheck.h"
#include "Floors.h"
#include "LeanBrowser.h"
#include "PageSide.h"
#include "PathTargets.h"
#include "entry/BrowserFunctions.h"

namespace {

using namespace bench;

using GetEntryPointsFunction = NPError(__stdcall*)(NPPluginFuncs*);
using InitializeFunction = NPError(__stdcall*)(NPNetscapeFuncs*);
using GetModuleFunction = TimelineComponent*(__cdecl*)();

constexpr int kRepetitions = 20;
// A batch runs for at least this long, a hundred thousand ticks of Wine's
// 10 MHz counter.
constexpr double kBatchSeconds = 0.01;

// What the compiler must assume every benchmarked call reads and writes.
inline void ClobberMemory() { asm volatile("" : : : "memory"); }
volatile int sink;

const NPVariant kMoveAxes[] = {Double(3.7)};
const NPVariant kAddRecordInfo[] = {Int(2), String(kRecord, kRecordLength)};
const NPVariant kSetSelectionByTime[] = {Int(100), Flag(true), Double(200.5)};
const int32_t kHeld[2] = {12, -7};

std::wstring Beside(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1) + name;
}

// The shipped DLL embedded once on a window, with a callback registered for
// the four events; beside it the component itself and the floors.
struct Shipped {
    bool Start() {
        HMODULE plugin = LoadLibraryW(Beside(L"npMorvane.dll").c_str());
        if (plugin == nullptr) return Fail("cannot load npMorvane.dll beside the benchmark");
        auto getEntryPoints = reinterpret_cast<GetEntryPointsFunction>(
            reinterpret_cast<void*>(GetProcAddress(plugin, "NP_GetEntryPoints")));
        auto initialize =
            reinterpret_cast<InitializeFunction>(reinterpret_cast<void*>(GetProcAddress(plugin, "NP_Initialize")));
        functions.size = sizeof functions;
        if (!getEntryPoints || !initialize || getEntryPoints(&functions) != NPERR_NO_ERROR ||
            initialize(LeanBrowserFunctions()) != NPERR_NO_ERROR)
            return Fail("the plug-in's entry points refused");

        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = WindowsOwnProcedure;
        windowClass.lpszClassName = "MorvaneShippedBenchWindow";
        RegisterClassA(&windowClass);
        window = CreateWindowA(windowClass.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
        char mime[] = "application/grid-plugin-version-1.0.0.1";
        if (functions.newp(mime, &npp, 1 /* NP_EMBED */, 0, nullptr, nullptr, nullptr) != NPERR_NO_ERROR)
            return Fail("NPP_New refused");
        NPWindow npWindow = {};
        npWindow.window = window;
        npWindow.width = 200;
        npWindow.height = 100;
        npWindow.type = NPWindowTypeWindow;
        if (functions.setwindow(&npp, &npWindow) != NPERR_NO_ERROR) return Fail("NPP_SetWindow refused");
        if (functions.getvalue(&npp, NPPVpluginScriptableNPObject, &object) != NPERR_NO_ERROR || !object)
            return Fail("NPP_GetValue gave no scriptable object");
        procedure = reinterpret_cast<WNDPROC>(GetWindowLongA(window, GWL_WNDPROC));

        callback = LeanBrowserFunctions()->createobject(&npp, &CallbackClass);
        for (const char* event :
             {"OnOpenNetPlayByTime", "BackUpBeginTimeChanged", "BackUpEndTimeChanged", "OnHoldingMouseByTime"}) {
            const NPVariant args[] = {String(event, static_cast<uint32_t>(std::strlen(event))), Object(callback)};
            NPVariant result;
            object->_class->invoke(object, Identifier("AddEventListener"), args, 2, &result);
        }

        // The component the plug-in drives, as the library hands it out.
        auto getModule = reinterpret_cast<GetModuleFunction>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(Beside(L"kelvoraDll.dll").c_str()), "GetKelvoraModule")));
        if (!getModule) return Fail("the plug-in did not load the lean kelvoraDll.dll beside it");
        component = getModule();

        // The floors reach the browser through this program's own copy of the
        // plug-in's browser functions.
        TakeBrowserFunctions(*LeanBrowserFunctions());
        floors.Start(component, callback, windowClass.lpszClassName);
        return true;
    }

    static bool Fail(const char* why) {
        std::fprintf(stderr, "shipped benchmark: %s\n", why);
        return false;
    }

    static NPIdentifier Identifier(const char* name) { return LeanBrowserFunctions()->getstringidentifier(name); }

    NPPluginFuncs functions = {};
    NPP_t npp = {};
    HWND window = nullptr;
    WNDPROC procedure = nullptr;
    NPObject* object = nullptr;
    NPObject* callback = nullptr;
    TimelineComponent* component = nullptr;

    FloorSet floors;
};

Shipped shipped;

// One benchmarked operation, run `count` times.
using Batch = void (*)(unsigned count);

void MemberCall(NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t argCount, unsigned count) {
    NPVariant result;
    for (unsigned i = 0; i < count; ++i) {
        sink = object->_class->invoke(object, name, args, argCount, &result);
        ClobberMemory();
    }
}

void Message(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        sink = static_cast<int>(procedure(window, message, wParam, lParam));
        ClobberMemory();
    }
}

void DirectInvoke(const NPVariant* args, uint32_t argCount, unsigned count) {
    NPNetscapeFuncs* browser = LeanBrowserFunctions();
    NPVariant result;
    for (unsigned i = 0; i < count; ++i) {
        const bool called = browser->invokeDefault(&shipped.npp, shipped.callback, args, argCount, &result);
        if (called) browser->releasevariantvalue(&result);
        sink = called;
        ClobberMemory();
    }
}

NPIdentifier moveAxes, addRecordInfo, setSelectionByTime;

void PluginMoveAxes(unsigned n) { MemberCall(shipped.object, moveAxes, kMoveAxes, 1, n); }
void FloorMoveAxes(unsigned n) { MemberCall(&shipped.floors.moveAxes, moveAxes, kMoveAxes, 1, n); }
void DirectMoveAxes(unsigned n) {
    TimelineComponent* component = shipped.component;
    for (unsigned i = 0; i < n; ++i) {
        component->MoveAxes(3);
        ClobberMemory();
    }
}

void PluginAddRecordInfo(unsigned n) { MemberCall(shipped.object, addRecordInfo, kAddRecordInfo, 2, n); }
void FloorAddRecordInfo(unsigned n) { MemberCall(&shipped.floors.addRecordInfo, addRecordInfo, kAddRecordInfo, 2, n); }
// With the copy the plug-in must make: a zeroed block of the length plus one
// from the browser, given back after the call.
void DirectAddRecordInfo(unsigned n) {
    TimelineComponent* component = shipped.component;
    NPNetscapeFuncs* browser = LeanBrowserFunctions();
    for (unsigned i = 0; i < n; ++i) {
        const char* record = kRecord;
        asm volatile("" : "+r"(record));
        char* copy = static_cast<char*>(browser->memalloc(sizeof kRecord));
        std::memset(copy, 0, sizeof kRecord);
        std::memcpy(copy, record, kRecordLength);
        component->AddRecordInfo(2, copy);
        browser->memfree(copy);
        ClobberMemory();
    }
}

void PluginSetSelectionByTime(unsigned n) {
    MemberCall(shipped.object, setSelectionByTime, kSetSelectionByTime, 3, n);
}
void FloorSetSelectionByTime(unsigned n) {
    MemberCall(&shipped.floors.setSelectionByTime, setSelectionByTime, kSetSelectionByTime, 3, n);
}
void DirectSetSelectionByTime(unsigned n) {
    TimelineComponent* component = shipped.component;
    for (unsigned i = 0; i < n; ++i) {
        component->SetSelectionByTime(100, true, 200);
        ClobberMemory();
    }
}

void PluginOpenNetPlayByTime(unsigned n) {
    Message(shipped.procedure, shipped.window, WM_OPENNETPLAYBYTIME, 3725, -1, n);
}
void FloorOpenNetPlayByTime(unsigned n) { Message(FloorWindowProc, shipped.floors.window, WM_OPENNETPLAYBYTIME, 3725, -1, n); }
void DirectOpenNetPlayByTime(unsigned n) {
    const NPVariant args[] = {Int(-1), String("1:2:5", 5)};
    DirectInvoke(args, 2, n);
}

void PluginBackUpBeginTimeChanged(unsigned n) {
    Message(shipped.procedure, shipped.window, WM_BACKUPBEGINTIMECHANGED, 7, -3, n);
}
void FloorBackUpBeginTimeChanged(unsigned n) {
    Message(FloorWindowProc, shipped.floors.window, WM_BACKUPBEGINTIMECHANGED, 7, -3, n);
}
void DirectBackUpBeginTimeChanged(unsigned n) {
    const NPVariant args[] = {Int(7), Int(-3)};
    DirectInvoke(args, 2, n);
}

void PluginBackUpEndTimeChanged(unsigned n) {
    Message(shipped.procedure, shipped.window, WM_BACKUPENDTIMECHANGED, 86399, 120, n);
}
void FloorBackUpEndTimeChanged(unsigned n) {
    Message(FloorWindowProc, shipped.floors.window, WM_BACKUPENDTIMECHANGED, 86399, 120, n);
}
void DirectBackUpEndTimeChanged(unsigned n) {
    const NPVariant args[] = {Int(86399), Int(120)};
    DirectInvoke(args, 2, n);
}

void PluginHoldingMouseByTime(unsigned n) {
    Message(shipped.procedure, shipped.window, WM_HOLDINGMOUSEBYTIME, 59, reinterpret_cast<LPARAM>(kHeld), n);
}
void FloorHoldingMouseByTime(unsigned n) {
    Message(FloorWindowProc, shipped.floors.window, WM_HOLDINGMOUSEBYTIME, 59, reinterpret_cast<LPARAM>(kHeld), n);
}
void DirectHoldingMouseByTime(unsigned n) {
    const NPVariant args[] = {Int(12), Int(-7), String("0:0:59", 6)};
    DirectInvoke(args, 3, n);
}

// MoveAxes as the page host calls it: through its convention check.
void CheckedMoveAxes(unsigned n) {
    NPObject* object = shipped.object;
    NPVariant result;
    for (unsigned i = 0; i < n; ++i) {
        sink = static_cast<int>(host::convention::Through<bool>(reinterpret_cast<const void*>(object->_class->invoke),
                                                                object, moveAxes, kMoveAxes, 1u, &result)
                                    .eax);
        ClobberMemory();
    }
}

// What every event path, the floor's too, spends in the window system: the
// instance's or the floor's data read from the window.
void ReadWindowData(unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
        sink = GetWindowLongA(shipped.window, GWL_USERDATA);
        ClobberMemory();
    }
}

struct Path {
    const PathTarget& target;
    Batch plugin, direct, floor;
};

const Path kPaths[] = {
    {kPathTargets[0], PluginMoveAxes, DirectMoveAxes, FloorMoveAxes},
    {kPathTargets[1], PluginAddRecordInfo, DirectAddRecordInfo, FloorAddRecordInfo},
    {kPathTargets[2], PluginSetSelectionByTime, DirectSetSelectionByTime, FloorSetSelectionByTime},
    {kPathTargets[3], PluginOpenNetPlayByTime, DirectOpenNetPlayByTime, FloorOpenNetPlayByTime},
    {kPathTargets[4], PluginBackUpBeginTimeChanged, DirectBackUpBeginTimeChanged, FloorBackUpBeginTimeChanged},
    {kPathTargets[5], PluginBackUpEndTimeChanged, DirectBackUpEndTimeChanged, FloorBackUpEndTimeChanged},
    {kPathTargets[6], PluginHoldingMouseByTime, DirectHoldingMouseByTime, FloorHoldingMouseByTime},
};

double counterFrequency;

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    return static_cast<double>(to.QuadPart - from.QuadPart) / counterFrequency;
}

double SecondsOf(Batch batch, unsigned count) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    batch(count);
    QueryPerformanceCounter(&end);
    return Seconds(start, end);
}

// A benchmarked batch with its length and the least time per operation seen.
struct Timed {
    Batch batch;
    unsigned count = 0;
    double least = 1e300;
};

void Calibrate(Timed& timed) {
    timed.count = 64;
    while (SecondsOf(timed.batch, timed.count) < kBatchSeconds && timed.count < (1u << 30)) timed.count *= 2;
}

void Repeat(std::vector<Timed>& all) {
    std::mt19937 shuffle(20261225);
    std::vector<Timed*> order;
    for (Timed& timed : all) order.push_back(&timed);
    for (int repetition = 0; repetition < kRepetitions; ++repetition) {
        std::shuffle(order.begin(), order.end(), shuffle);
        for (Timed* timed : order)
            timed->least = std::min(timed->least, SecondsOf(timed->batch, timed->count) / timed->count * 1e9);
    }
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace

int main() {
    // Lines end in LF, as the native benchmark's do.
    _setmode(_fileno(stdout), _O_BINARY);
    if (!shipped.Start()) return 1;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    counterFrequency = static_cast<double>(frequency.QuadPart);
    moveAxes = Shipped::Identifier("MoveAxes");
    addRecordInfo = Shipped::Identifier("AddRecordInfo");
    setSelectionByTime = Shipped::Identifier("SetSelectionByTime");

    std::vector<Timed> all;
    for (const Path& path : kPaths)
        for (Batch batch : {path.plugin, path.direct, path.floor}) all.push_back(Timed{batch});
    all.push_back(Timed{CheckedMoveAxes});
    all.push_back(Timed{ReadWindowData});
    for (Timed& timed : all) Calibrate(timed);
    Repeat(all);

    std::printf("\nthe shipped DLL (MinGW, i686, under Wine)\n");
    std::printf("%-55s %8s %8s %8s %6s %6s %6s %6s  %s\n", "operation", "plug-in", "direct", "floor", "ratio", "target",
                "floor", "target", "targets");
    std::vector<std::string> lines;
    for (size_t i = 0; i < sizeof kPaths / sizeof kPaths[0]; ++i) {
        const Path& path = kPaths[i];
        const double plugin = all[3 * i].least, direct = all[3 * i + 1].least, floor = all[3 * i + 2].least;
        const double ratio = plugin / direct, floorRatio = plugin / floor;
        const bool met = ratio <= path.target.ratioTarget && floorRatio <= kFloorRatioTarget;
        std::printf("%-55s %8.1f %8.1f %8.1f %6.2f %5.0fx %6.2f %5.1fx  time %s\n", path.target.operation, plugin,
                    direct, floor, ratio, path.target.ratioTarget, floorRatio, kFloorRatioTarget, Verdict(met));
        char line[200];
        std::snprintf(line, sizeof line,
                      "shipped %s plugin_ns %.1f direct_ns %.1f floor_ns %.1f ratio %.2f floor_ratio %.2f",
                      path.target.name, plugin, direct, floor, ratio, floorRatio);
        lines.push_back(line);
    }
    const double checked = all[all.size() - 2].least, windowData = all.back().least;
    std::printf("Times in ns per operation (the least of %d interleaved repetitions of batches of at least %.0f ms).\n"
                "GetWindowLongA(GWL_USERDATA), which every event path and its floor call once: %.1f ns.\n"
                "The page host's convention check: MoveAxes through it %.1f ns, %.1f ns more than the plain call.\n\n",
                kRepetitions, kBatchSeconds * 1e3, windowData, checked, checked - all[0].least);
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    return 0;
}
