// One embedding of the plug-in in a page: owns the timeline component from
// Init to Shutdown, one reference to the page's scriptable object and one per
// stored page callback.
#ifndef NPMORVANE_PLUGIN_INSTANCE_H
#define NPMORVANE_PLUGIN_INSTANCE_H

#include "component/ComponentSource.h"
#include "component/WindowHandle.h"
#include "entry/PluginInstanceBase.h"
#include "relay/Payload.h"
#include "script/ListenerMap.h"

class TimelineComponent;

class PluginInstance : public PluginInstanceBase {
public:
    explicit PluginInstance(NPP instance, ComponentSource& components = LibraryComponentSource());
    ~PluginInstance() override;
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    bool Init(NPWindow* window) override;
    void Shutdown() override;
    bool IsInitialized() override;
    NPError SetWindow(NPWindow* window) override;
    NPError GetValue(NPPVariable variable, void* value) override;

    // The scriptable object with a reference added for the caller, or null.
    NPObject* GetScriptableObject();
    void ResizeComponent();

    // Script members.
    bool AddEventListener(const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept;
    bool EnlargeAxes(const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept;
    bool SetSelectionByTime(const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept;
    bool MoveAxes(const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept;
    bool AddRecordInfo(const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept;
    bool ClearAllAxesRecordInfo(const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept;
    bool SetNetPlayTime(const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept;
    bool ClearRecordInfo(const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept;
    bool EnableBackUpTimeSelect(const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept;
    bool SetShowType(const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept;
    bool SetAxesShowNumber(const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept;
    bool SetTimeCursorEnable(const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept;
    bool SetSearchBeginTime(const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept;
    bool AddRecordToSecAxes(const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept;
    bool ShowSecAxes(const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept;
    bool SetUI(const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept;
    bool SetAxesSectionParam(const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept;
    bool setProtolForWeb(const NPVariant* args, uint32_t argCount, NPVariant* result) noexcept;

    // Calls the page's callback for a component message; false when the
    // instance has no NPP or the page registered no callback for the event.
    // Defined inline in relay/FireScriptEvent.h.
    bool FireScriptEvent(unsigned message, const Payload& payload);

    // The callback stored under an event name, or null (for inspection).
    NPObject* ListenerFor(const char* eventName) const;
    size_t ListenerCount() const { return listeners.size(); }

    static constexpr size_t kFiredEventCount = 4;

private:
    void BindFiredEvents();
    void ReleaseEventListeners();
    void ReleaseScriptableObject();
    // Gives the component back, under the plug-in's module state.
    void ReleaseComponent();

    NPP npp;
    bool initialized;
    HWND windowHandle;
    NPObject* scriptableObject;
    ListenerMap listeners;
    TimelineComponent* component;
    ComponentSource& componentSource;
    // The registry's callback slots of the events the component fires.
    NPObject** firedCallbacks[kFiredEventCount];
};

#endif
