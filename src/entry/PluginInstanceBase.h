// What the NPP functions know of an embedding: one object per NPP, kept in its
// pdata. The base answers accept and ignore streams, printing, events and URL
// notifications.
#ifndef NPMORVANE_PLUGIN_INSTANCE_BASE_H
#define NPMORVANE_PLUGIN_INSTANCE_BASE_H

#include "entry/NpapiRecords.h"

class PluginInstanceBase {
public:
    virtual bool Init(NPWindow* window) = 0;
    virtual void Shutdown() = 0;
    virtual bool IsInitialized() = 0;
    virtual ~PluginInstanceBase() = default;

    virtual NPError SetWindow(NPWindow* window);
    virtual NPError NewStream(NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* streamType);
    virtual NPError DestroyStream(NPStream* stream, NPReason reason);
    virtual void StreamAsFile(NPStream* stream, const char* fileName);
    virtual int32_t WriteReady(NPStream* stream);
    virtual int32_t Write(NPStream* stream, int32_t offset, int32_t length, void* buffer);
    virtual void Print(NPPrint* platformPrint);
    virtual int16_t HandleEvent(void* event);
    virtual void URLNotify(const char* url, NPReason reason, void* notifyData);
    virtual NPError GetValue(NPPVariable variable, void* value);
    virtual NPError SetValue(NPNVariable variable, void* value);
};

// The whole stream the browser offers is wanted at once.
constexpr int32_t kStreamReadyBytes = 0x0fffffff;

// Arguments of NPP_New, handed to the factory.
struct PluginCreateRecord {
    NPP instance;
    NPMIMEType pluginType;
    uint16_t mode;
    int16_t argc;
    char** argn;
    char** argv;
    NPSavedData* saved;
};

// Made by the instance layer: null when no instance could be made.
PluginInstanceBase* CreatePluginInstance(PluginCreateRecord* record) noexcept;
// Deletes through the virtual destructor; null is ignored.
void DestroyPluginInstance(PluginInstanceBase* instance) noexcept;

#endif
