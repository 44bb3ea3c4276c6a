// The NPP functions: each checks the NPP it is given and hands the call to the
// instance kept in its pdata.
#include "entry/EntryPoints.h"
#include "entry/PluginInstanceBase.h"

namespace {

// The caller must have checked instance for null. The result is null when no object is stored, as
// after a failed first window. The cast from void* is exact only because NPP_New stores a
// PluginInstanceBase pointer, not one to a derived type.
PluginInstanceBase* InstanceOf(NPP instance) { return static_cast<PluginInstanceBase*>(instance->pdata); }

// Makes only the object; the component has to wait for the first NPP_SetWindow, which brings the
// window. The record lives on this stack frame, so the factory must not keep its address. Like its
// neighbours it is noexcept: an exception ends the process instead of unwinding into the browser's
// frames.
NPError NPP_New(NPMIMEType pluginType, NPP instance, uint16_t mode, int16_t argc, char* argn[], char* argv[],
                NPSavedData* saved) noexcept {
    if (instance == nullptr) return NPERR_INVALID_INSTANCE_ERROR;
    PluginCreateRecord record{instance, pluginType, mode, argc, argn, argv, saved};
    PluginInstanceBase* plugin = CreatePluginInstance(&record);
    if (plugin == nullptr) return NPERR_OUT_OF_MEMORY_ERROR;
    instance->pdata = plugin;
    return NPERR_NO_ERROR;
}

NPError NPP_Destroy(NPP instance, NPSavedData**) noexcept {
    if (instance == nullptr) return NPERR_INVALID_INSTANCE_ERROR;
    PluginInstanceBase* plugin = InstanceOf(instance);
    // A failed first window has already deleted the object and cleared pdata, so there is nothing
    // left to do and the answer is success.
    if (plugin == nullptr) return NPERR_NO_ERROR;
    // Shutdown must come before the delete: it unhooks the window and gives the component back,
    // which the destructor does not do.
    plugin->Shutdown();
    DestroyPluginInstance(plugin);
    return NPERR_NO_ERROR;
}

// The first window starts the embedding through Init; later calls skip that and only report the
// window.
NPError NPP_SetWindow(NPP instance, NPWindow* window) noexcept {
    if (instance == nullptr) return NPERR_INVALID_INSTANCE_ERROR;
    if (window == nullptr) return NPERR_GENERIC_ERROR;
    PluginInstanceBase* plugin = InstanceOf(instance);
    if (plugin == nullptr) return NPERR_GENERIC_ERROR;
    if (!plugin->IsInitialized() && !plugin->Init(window)) {
        // No Shutdown is needed here, because a failing Init gives the component back itself.
        // Clearing pdata makes later calls find no object: another NPP_SetWindow answers a generic
        // error, and NPP_Destroy answers success.
        DestroyPluginInstance(plugin);
        instance->pdata = nullptr;
        return NPERR_MODULE_LOAD_FAILED_ERROR;
    }
    return plugin->SetWindow(window);
}

NPError NPP_NewStream(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype) noexcept {
    if (instance == nullptr) return NPERR_INVALID_INSTANCE_ERROR;
    PluginInstanceBase* plugin = InstanceOf(instance);
    return plugin ? plugin->NewStream(type, stream, seekable, stype) : NPERR_GENERIC_ERROR;
}

NPError NPP_DestroyStream(NPP instance, NPStream* stream, NPReason reason) noexcept {
    if (instance == nullptr) return NPERR_INVALID_INSTANCE_ERROR;
    PluginInstanceBase* plugin = InstanceOf(instance);
    return plugin ? plugin->DestroyStream(stream, reason) : NPERR_GENERIC_ERROR;
}

void NPP_StreamAsFile(NPP instance, NPStream* stream, const char* fname) noexcept {
    if (instance == nullptr || InstanceOf(instance) == nullptr) return;
    InstanceOf(instance)->StreamAsFile(stream, fname);
}

int32_t NPP_WriteReady(NPP instance, NPStream* stream) noexcept {
    // With no object left, the stream is drained rather than stalled: this offers full room, and
    // NPP_Write then claims every byte. An answer of 0 would keep the browser waiting to deliver.
    if (instance == nullptr || InstanceOf(instance) == nullptr) return kStreamReadyBytes;
    return InstanceOf(instance)->WriteReady(stream);
}

int32_t NPP_Write(NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer) noexcept {
    if (instance == nullptr || InstanceOf(instance) == nullptr) return len;
    return InstanceOf(instance)->Write(stream, offset, len, buffer);
}

void NPP_Print(NPP instance, NPPrint* platformPrint) noexcept {
    if (instance == nullptr || InstanceOf(instance) == nullptr) return;
    InstanceOf(instance)->Print(platformPrint);
}

int16_t NPP_HandleEvent(NPP instance, void* event) noexcept {
    // Zero tells the browser that the event was not handled.
    if (instance == nullptr || InstanceOf(instance) == nullptr) return 0;
    return InstanceOf(instance)->HandleEvent(event);
}

void NPP_URLNotify(NPP instance, const char* url, NPReason reason, void* notifyData) noexcept {
    if (instance == nullptr || InstanceOf(instance) == nullptr) return;
    InstanceOf(instance)->URLNotify(url, reason, notifyData);
}

// May come before the first NPP_SetWindow, so the object must be able to answer without a
// component.
NPError NPP_GetValue(NPP instance, NPPVariable variable, void* value) noexcept {
    if (instance == nullptr) return NPERR_INVALID_INSTANCE_ERROR;
    PluginInstanceBase* plugin = InstanceOf(instance);
    return plugin ? plugin->GetValue(variable, value) : NPERR_GENERIC_ERROR;
}

NPError NPP_SetValue(NPP instance, NPNVariable variable, void* value) noexcept {
    if (instance == nullptr) return NPERR_INVALID_INSTANCE_ERROR;
    PluginInstanceBase* plugin = InstanceOf(instance);
    return plugin ? plugin->SetValue(variable, value) : NPERR_GENERIC_ERROR;
}

}  // namespace

// Publishes the functions above, which have no linkage outside this file. The size and version
// fields are left as the caller has them.
void FillPluginFunctions(NPPluginFuncs& table) noexcept {
    table.newp = NPP_New;
    table.destroy = NPP_Destroy;
    table.setwindow = NPP_SetWindow;
    table.newstream = NPP_NewStream;
    table.destroystream = NPP_DestroyStream;
    table.asfile = NPP_StreamAsFile;
    table.writeready = NPP_WriteReady;
    table.write = NPP_Write;
    table.print = NPP_Print;
    table.event = NPP_HandleEvent;
    table.urlnotify = NPP_URLNotify;
    table.javaClass = nullptr;
    table.getvalue = NPP_GetValue;
    table.setvalue = NPP_SetValue;
}
