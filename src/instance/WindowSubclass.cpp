#include "instance/WindowSubclass.h"

#include "relay/PluginWindowProc.h"

namespace {

LONG AsLong(const void* pointer) { return static_cast<LONG>(reinterpret_cast<LONG_PTR>(pointer)); }

bool HasPluginProcedure(HWND window) {
    return GetWindowLongA(window, GWL_WNDPROC) == AsLong(reinterpret_cast<const void*>(PluginWindowProc));
}

}  // namespace

bool HookWindow(HWND window, PluginInstance* instance) {
    // A window that keeps a former procedure of the plug-in's is hooked
    // already: the plug-in's procedure is on top, or another subclass sits
    // above it and calls on to it. Taking the window's procedure again would
    // put that other one below ours, and every message passed on would loop.
    if (GetPropA(window, kFormerProcedureProperty) == nullptr) {
        const LONG former = GetWindowLongA(window, GWL_WNDPROC);
        if (!SetPropA(window, kFormerProcedureProperty, reinterpret_cast<HANDLE>(former))) return false;
        SetWindowLongA(window, GWL_WNDPROC, AsLong(reinterpret_cast<const void*>(PluginWindowProc)));
    }
    SetWindowLongA(window, GWL_USERDATA, AsLong(instance));
    return true;
}

void UnhookWindow(HWND window, PluginInstance* instance) {
    if (GetWindowLongA(window, GWL_USERDATA) == AsLong(instance)) SetWindowLongA(window, GWL_USERDATA, 0);
    // Another instance may have taken the window over; it keeps the procedure.
    // With another subclass above ours, which calls on to ours, the chain and
    // the kept former procedure stay for a later embedding on the window.
    if (GetWindowLongA(window, GWL_USERDATA) != 0 || !HasPluginProcedure(window)) return;
    HANDLE former = GetPropA(window, kFormerProcedureProperty);
    if (former == nullptr) return;
    SetWindowLongA(window, GWL_WNDPROC, AsLong(former));
    RemovePropA(window, kFormerProcedureProperty);
}
