#include "instance/WindowSubclass.h"

#include "relay/PluginWindowProc.h"

namespace {

LONG AsLong(const void* pointer) { return static_cast<LONG>(reinterpret_cast<LONG_PTR>(pointer)); }

bool HasPluginProcedure(HWND window) {
    return GetWindowLongA(window, GWL_WNDPROC) == AsLong(reinterpret_cast<const void*>(PluginWindowProc));
}

}  // namespace

void HookWindow(HWND window, PluginInstance* instance) {
    // A window that already carries the plug-in's procedure keeps the former
    // procedure it had; recording ours would make it call itself.
    if (!HasPluginProcedure(window)) {
        SetPropA(window, kFormerProcedureProperty, reinterpret_cast<HANDLE>(GetWindowLongA(window, GWL_WNDPROC)));
        SetWindowLongA(window, GWL_WNDPROC, AsLong(reinterpret_cast<const void*>(PluginWindowProc)));
    }
    SetWindowLongA(window, GWL_USERDATA, AsLong(instance));
}

void UnhookWindow(HWND window, PluginInstance* instance) {
    if (GetWindowLongA(window, GWL_USERDATA) == AsLong(instance)) SetWindowLongA(window, GWL_USERDATA, 0);
    // Another instance may have taken the window over; it keeps the procedure.
    if (GetWindowLongA(window, GWL_USERDATA) != 0 || !HasPluginProcedure(window)) return;
    HANDLE former = GetPropA(window, kFormerProcedureProperty);
    if (former == nullptr) return;
    SetWindowLongA(window, GWL_WNDPROC, AsLong(former));
    RemovePropA(window, kFormerProcedureProperty);
}
