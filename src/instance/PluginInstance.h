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
#include "script/MemberTable.h"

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

    // The embedding's number in the log: the order of its NPP_New in this
    // load of the plug-in.
    unsigned LogNumber() const { return number; }
    // Writes the log's line of a page call of a member (the log is on).
    void LogCall(const MemberEntry& member, const NPVariant* args, uint32_t argCount, bool answered) const;

    // Script members, each the handler of its row in the member table:
    // static, so that the row holds the member's own code.
    static MemberFunction AddEventListener;
    static MemberFunction EnlargeAxes;
    static MemberFunction SetSelectionByTime;
    static MemberFunction MoveAxes;
    static MemberFunction AddRecordInfo;
    static MemberFunction ClearAllAxesRecordInfo;
    static MemberFunction SetNetPlayTime;
    static MemberFunction ClearRecordInfo;
    static MemberFunction EnableBackUpTimeSelect;
    static MemberFunction SetShowType;
    static MemberFunction SetAxesShowNumber;
    static MemberFunction SetTimeCursorEnable;
    static MemberFunction SetSearchBeginTime;
    static MemberFunction AddRecordToSecAxes;
    static MemberFunction ShowSecAxes;
    static MemberFunction SetUI;
    static MemberFunction SetAxesSectionParam;
    static MemberFunction setProtolForWeb;

    // Calls the page's callback for a component message; false when the
    // instance has no NPP or the page registered no callback for the event.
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
    const unsigned number;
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
