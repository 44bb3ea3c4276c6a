/*
 * Handles the messages of the plug-in's window: a resize reaches the component, the four component
 * messages become payloads for the page's callbacks, and the rest goes to the procedure that was
 * there before. The instance is found through the window's user data; while that is null, every
 * message is just passed on.
 */
#include "relay/PluginWindowProc.h"

#include "component/TimelineComponent.h"
#include "instance/PluginInstance.h"
#include "relay/Payload.h"

const char kFormerProcedureProperty[] = "npMorvane.FormerWindowProc";

namespace {

LRESULT PassOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC former = reinterpret_cast<WNDPROC>(GetPropA(window, kFormerProcedureProperty));
    if (former == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    // A WNDPROC got from the system may be a handle rather than a real address, so it must be
    // called through CallWindowProcA.
    return CallWindowProcA(former, window, message, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK PluginWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    PluginInstance* instance = reinterpret_cast<PluginInstance*>(GetWindowLongA(window, GWL_USERDATA));
    if (instance != nullptr) {
        switch (message) {
        case WM_SIZE:
            instance->ResizeComponent();
            break;
        case WM_OPENNETPLAYBYTIME:
        case WM_BACKUPBEGINTIMECHANGED:
        case WM_BACKUPENDTIMECHANGED:
        case WM_HOLDINGMOUSEBYTIME: {
            Payload payload;
            if (message != WM_HOLDINGMOUSEBYTIME) {
                payload = MakePayload(static_cast<uint32_t>(wParam), static_cast<int32_t>(lParam));
            } else {
                // The holding message carries its two integers behind lParam.
                const int32_t* values = reinterpret_cast<const int32_t*>(lParam);
                if (values == nullptr) return 0;
                payload = MakePayload(static_cast<uint32_t>(wParam), values[0], values[1]);
            }
            // Answered here without reaching the former procedure. The callback may destroy the
            // embedding, so the instance must not be touched after this call.
            return instance->FireScriptEvent(message, payload) ? 1 : 0;
        }
        default:
            break;
        }
    }
    // Comes before the removal below, because PassOn looks the former procedure up in that
    // property and would otherwise send WM_NCDESTROY to DefWindowProcA.
    const LRESULT answer = PassOn(window, message, wParam, lParam);
    // The system wants a window's properties gone before the window is.
    if (message == WM_NCDESTROY) RemovePropA(window, kFormerProcedureProperty);
    return answer;
}
