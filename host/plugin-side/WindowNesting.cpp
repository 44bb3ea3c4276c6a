#include "WindowNesting.h"

namespace host {

namespace {

const char ProbeClass[] = "MorvaneNestingProbe";
const UINT ProbeMessage = WM_USER;
// What the probe's procedure answers, which the system's own 0 is not.
const LRESULT ProbeAnswer = 0x4E57;

LRESULT CALLBACK ProbeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == ProbeMessage)
        return ProbeAnswer;
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

WindowNesting::WindowNesting() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA probeClass = {};
    if (!GetClassInfoA(instance, ProbeClass, &probeClass)) {
        probeClass.lpfnWndProc = ProbeProcedure;
        probeClass.hInstance = instance;
        probeClass.lpszClassName = ProbeClass;
        RegisterClassA(&probeClass);
    }
    probe_ = CreateWindowExA(0, ProbeClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
}

WindowNesting::~WindowNesting() {
    if (probe_)
        DestroyWindow(probe_);
}

// Without a probe window there is nothing to tell, and the message is sent.
bool WindowNesting::ProcedureRuns() const {
    return !probe_ || SendMessageA(probe_, ProbeMessage, 0, 0) == ProbeAnswer;
}

}  // namespace host
