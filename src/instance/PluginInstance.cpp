/*
 * Carries one embedding from its creation to its deletion. The page can get the scriptable object
 * and register callbacks before any window exists. Init then takes the component, attaches it to
 * the window and hooks the window's messages, and Shutdown takes these apart again. The component
 * is fetched and given back under the plug-in's module state.
 */
#include "instance/PluginInstance.h"

#include <new>

#include "component/TimelineComponent.h"
#include "entry/BrowserFunctions.h"
#include "instance/ModuleState.h"
#include "instance/WindowSubclass.h"
#include "log/LogEntries.h"
#include "script/ScriptableObject.h"

namespace {

// Embeddings made in this load of the plug-in, for their numbers in the log.
unsigned embeddingsMade = 0;

}  // namespace

// Numbers start at 1, because the log takes 0 for a line of the plug-in as a whole.
PluginInstance::PluginInstance(NPP instance, ComponentSource& components)
    : npp(instance),
      number(++embeddingsMade),
      initialized(false),
      windowHandle(nullptr),
      scriptableObject(nullptr),
      listeners(),
      component(nullptr),
      componentSource(components),
      firedCallbacks() {
    BindFiredEvents();
}

// Drops only references to browser objects. The component and the window hook must be gone
// already, through Shutdown or Init's failure path.
PluginInstance::~PluginInstance() {
    ReleaseScriptableObject();
    ReleaseEventListeners();
}

bool PluginInstance::Init(NPWindow* window) {
    if (initialized) return true;
    windowHandle = static_cast<HWND>(window->window);
    if (windowHandle == nullptr) {
        if (LogOn()) LogSetWindow(number, *window, "the window record has no window handle: the embedding fails");
        return false;
    }

    LogEmbeddingScope logged(number);
    ModuleStateScope ownState(PluginModuleState());
    if (component == nullptr) component = componentSource.GetComponent();
    if (component == nullptr) {
        if (LogOn()) LogSetWindow(number, *window, "no component (see the lines above): the embedding fails");
        return false;
    }
    // Attached before the hook, so no window message is routed to this instance while its
    // component has no window.
    component->AttachWindow(windowHandle, 4, 4);
    component->ResizeToWindow();
    // A window that cannot keep its former procedure is not subclassed at
    // all, and the embedding fails as without a component.
    if (!HookWindow(windowHandle, this)) {
        if (LogOn())
            LogSetWindow(number, *window,
                         "the window could not be taken: it would not keep its former procedure; the embedding fails");
        // Needed here because NPP_SetWindow deletes a failed instance without calling Shutdown.
        ReleaseComponent();
        return false;
    }
    initialized = true;
    return true;
}

// The order matters: page calls are cut off first, then window messages, and only then does the
// component go, so neither can reach a released component.
void PluginInstance::Shutdown() {
    if (LogOn()) LogDestroy(number);
    ReleaseScriptableObject();
    if (windowHandle != nullptr) UnhookWindow(windowHandle, this);
    ReleaseComponent();
    initialized = false;
}

// Clearing the pointer makes a second call do nothing.
void PluginInstance::ReleaseComponent() {
    if (component == nullptr) return;
    ModuleStateScope ownState(PluginModuleState());
    componentSource.ReleaseComponent(component);
    component = nullptr;
}

bool PluginInstance::IsInitialized() { return initialized; }

NPError PluginInstance::SetWindow(NPWindow* window) {
    // Called after Init, so the component is running on the window.
    if (LogOn()) LogSetWindow(number, *window, "the component is running on it");
    return NPERR_NO_ERROR;
}

void PluginInstance::LogCall(const MemberEntry& member, const NPVariant* args, uint32_t argCount,
                             bool answered) const {
    // Registering a callback is the one call a page may make before the window.
    const bool hasWindow = component != nullptr || member.handler == &PluginInstance::AddEventListener;
    LogMemberCall(number, member.name, args, argCount, answered, hasWindow);
}

NPError PluginInstance::GetValue(NPPVariable variable, void* value) {
    if (variable == NPPVpluginScriptableNPObject) *static_cast<NPObject**>(value) = GetScriptableObject();
    return NPERR_NO_ERROR;
}

// The object is made on first request and kept. Creation gives the instance one reference and the
// retain adds the caller's, so the count is 2 after the first request and 3 after a second.
NPObject* PluginInstance::GetScriptableObject() {
    if (scriptableObject == nullptr) {
        scriptableObject = NPN_CreateObject(npp, &ScriptableObjectClass);
        if (scriptableObject == nullptr) return nullptr;
    }
    return NPN_RetainObject(scriptableObject);
}

void PluginInstance::ResizeComponent() {
    if (component != nullptr) component->ResizeToWindow();
}

void PluginInstance::ReleaseScriptableObject() {
    if (scriptableObject == nullptr) return;
    // The page may hold references that outlive this one, so the object is detached from the
    // instance before the release.
    static_cast<ScriptableObject*>(scriptableObject)->Detach();
    NPN_ReleaseObject(scriptableObject);
    scriptableObject = nullptr;
}

// Loads no component, so a missing library shows up only at the first window.
PluginInstanceBase* CreatePluginInstance(PluginCreateRecord* record) noexcept {
    if (record == nullptr) return nullptr;
    // Built without exceptions: no memory is an answer, not a throw.
    PluginInstance* made = new (std::nothrow) PluginInstance(record->instance);
    if (made != nullptr && LogOn()) LogNew(made->LogNumber(), *record);
    return made;
}

void DestroyPluginInstance(PluginInstanceBase* instance) noexcept { delete instance; }
