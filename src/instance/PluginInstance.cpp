#include "instance/PluginInstance.h"

#include <new>

#include "component/TimelineComponent.h"
#include "entry/BrowserFunctions.h"
#include "instance/ModuleState.h"
#include "instance/WindowSubclass.h"
#include "script/ScriptableObject.h"

PluginInstance::PluginInstance(NPP instance, ComponentSource& components)
    : npp(instance),
      initialized(false),
      windowHandle(nullptr),
      scriptableObject(nullptr),
      listeners(),
      component(nullptr),
      componentSource(components),
      firedCallbacks() {
    BindFiredEvents();
}

PluginInstance::~PluginInstance() {
    ReleaseScriptableObject();
    ReleaseEventListeners();
}

bool PluginInstance::Init(NPWindow* window) {
    if (initialized) return true;
    windowHandle = static_cast<HWND>(window->window);
    if (windowHandle == nullptr) return false;

    ModuleStateScope ownState(PluginModuleState());
    if (component == nullptr) component = componentSource.GetComponent();
    if (component == nullptr) return false;
    component->AttachWindow(windowHandle, 4, 4);
    component->ResizeToWindow();
    // A window that cannot keep its former procedure is not subclassed at
    // all, and the embedding fails as without a component.
    if (!HookWindow(windowHandle, this)) {
        ReleaseComponent();
        return false;
    }
    initialized = true;
    return true;
}

void PluginInstance::Shutdown() {
    ReleaseScriptableObject();
    if (windowHandle != nullptr) UnhookWindow(windowHandle, this);
    ReleaseComponent();
    initialized = false;
}

void PluginInstance::ReleaseComponent() {
    if (component == nullptr) return;
    ModuleStateScope ownState(PluginModuleState());
    componentSource.ReleaseComponent(component);
    component = nullptr;
}

bool PluginInstance::IsInitialized() { return initialized; }

NPError PluginInstance::SetWindow(NPWindow*) { return NPERR_NO_ERROR; }

NPError PluginInstance::GetValue(NPPVariable variable, void* value) {
    if (variable == NPPVpluginScriptableNPObject) *static_cast<NPObject**>(value) = GetScriptableObject();
    return NPERR_NO_ERROR;
}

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
    static_cast<ScriptableObject*>(scriptableObject)->Detach();
    NPN_ReleaseObject(scriptableObject);
    scriptableObject = nullptr;
}

PluginInstanceBase* CreatePluginInstance(PluginCreateRecord* record) noexcept {
    if (record == nullptr) return nullptr;
    // Built without exceptions: no memory is an answer, not a throw.
    return new (std::nothrow) PluginInstance(record->instance);
}

void DestroyPluginInstance(PluginInstanceBase* instance) noexcept { delete instance; }
