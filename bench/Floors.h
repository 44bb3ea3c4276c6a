// The least code that gives each hot path's observable result, outside the
// plug-in's design, so that the table shows how far the design is from what
// the behaviour itself needs.
//   member: one NPClass invoke callback per method that presets the result,
//   checks the name, reads the instance from pdata, checks and converts the
//   arguments (and copies a text) and calls the component;
//   event: one window procedure that reads GWL_USERDATA, builds the two or
//   three arguments (with the clock text), retains the callback, calls it
//   with NPN_InvokeDefault and releases the result and the callback.
#ifndef MORVANE_BENCH_FLOORS_H
#define MORVANE_BENCH_FLOORS_H

#include <windows.h>

#include "component/TimelineComponent.h"
#include "entry/NpapiRecords.h"

// What a floor object finds through its NPP's pdata.
struct FloorInstance {
    TimelineComponent* component;
};

// A scriptable object of one method.
struct FloorObject : NPObject {
    NPP npp;
};

// The objects of the three benchmarked methods, for an NPP whose pdata is a
// FloorInstance; each answers only to its method's identifier.
FloorObject MakeMoveAxesFloor(NPP npp);
FloorObject MakeAddRecordInfoFloor(NPP npp);
FloorObject MakeSetSelectionByTimeFloor(NPP npp);

// What the floor window procedure finds in GWL_USERDATA: the callbacks of
// the four component messages, in message order.
struct FloorWindowData {
    NPP npp;
    NPObject* callbacks[4];
};

LRESULT CALLBACK FloorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

// Every floor for one component and one page callback: the objects of the
// three methods and a window of the given class for the events.
struct FloorSet {
    void Start(TimelineComponent* component, NPObject* callback, const char* windowClass);

    NPP_t npp = {};
    FloorInstance instance = {};
    FloorObject moveAxes, addRecordInfo, setSelectionByTime;
    HWND window = nullptr;
    FloorWindowData windowData = {};
};

#endif
