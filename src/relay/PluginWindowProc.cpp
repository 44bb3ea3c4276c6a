#include "relay/PluginWindowProc.h"

#include "component/TimelineComponent.h"
#include "instance/PluginInstance.h"
#include "relay/FireScriptEvent.h"
#include "relay/Payload.h"

const char kFormerProcedureProperty[] = "npMorvane.FormerWindowProc";

namespace {

LRESULT PassOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC former = reinterpret_cast<WNDPROC>(GetPropA(window, kFormerProcedureProperty));
    if (former == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    return CallWindowProcA(former, window, message, wParam, lParam);
}

[[gnu::always_inline]] inline LRESULT Fire(PluginInstance& instance, unsigned message, const Payload& payload) {
    return instance.FireScriptEvent(message, payload) ? 1 : 0;
}

}  // namespace

LRESULT CALLBACK PluginWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    PluginInstance* instance = reinterpret_cast<PluginInstance*>(GetWindowLongA(window, GWL_USERDATA));
    if (instance != nullptr) {
        switch (message) {
        case WM_SIZE:
            instance->ResizeComponent();
            break;
        // Each form of message has a firing of its own, written for that
        // form alone, so that none of them tests which form it serves.
        case WM_OPENNETPLAYBYTIME:
            return Fire(*instance, WM_OPENNETPLAYBYTIME,
                        MakePayload(static_cast<uint32_t>(wParam), static_cast<int32_t>(lParam)));
        case WM_BACKUPBEGINTIMECHANGED:
        case WM_BACKUPENDTIMECHANGED:
            return Fire(*instance, message, MakePayload(static_cast<uint32_t>(wParam), static_cast<int32_t>(lParam)));
        case WM_HOLDINGMOUSEBYTIME: {
            const int32_t* values = reinterpret_cast<const int32_t*>(lParam);
            if (values == nullptr) return 0;
            return Fire(*instance, WM_HOLDINGMOUSEBYTIME,
                        MakePayload(static_cast<uint32_t>(wParam), values[0], values[1]));
        }
        default:
            break;
        }
    }
    const LRESULT answer = PassOn(window, message, wParam, lParam);
    // The system wants a window's properties gone before the window is.
    if (message == WM_NCDESTROY) RemovePropA(window, kFormerProcedureProperty);
    return answer;
}
