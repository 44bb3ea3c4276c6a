// One embedding of the plug-in's instance in a test: a browser of the host
// with real reference counts, the plug-in initialised against it, an
// instance with a recording component source and a real window.
#ifndef NPMORVANE_TESTS_PLUGIN_HARNESS_H
#define NPMORVANE_TESTS_PLUGIN_HARNESS_H

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "Browser.h"
#include "PageFunction.h"
#include "RecordingComponent.h"
#include "Variants.h"
#include "entry/BrowserFunctions.h"
#include "entry/NpapiRecords.h"
#include "instance/ModuleState.h"
#include "instance/PluginInstance.h"

// The host's records and the plug-in's have one layout.
inline const ::NPVariant* PluginSide(const host::NPVariant* value) {
    return reinterpret_cast<const ::NPVariant*>(value);
}
inline ::NPObject* PluginSide(host::NPObject* object) { return reinterpret_cast<::NPObject*>(object); }
inline host::NPObject* HostSide(::NPObject* object) { return reinterpret_cast<host::NPObject*>(object); }

// A result the plug-in wrote, as the host keeps it.
inline host::ValueCopy ResultCopy(const ::NPVariant& result) {
    host::NPVariant value;
    std::memcpy(&value, &result, sizeof value);
    return host::CopyOf(value);
}

struct MemberAnswer {
    bool answer;
    host::ValueCopy result;
};

// A top-level window whose own procedure counts the messages it is given.
class TestWindow {
public:
    TestWindow();
    ~TestWindow();
    HWND Handle() const { return handle; }
    // Messages of this kind that reached the window's own procedure.
    int Received(UINT message) const;
    // The window's procedure before the plug-in took it.
    WNDPROC OwnProcedure() const;

private:
    HWND handle;
};

class PluginHarness : public ::testing::Test {
protected:
    PluginHarness();
    ~PluginHarness() override;

    // Runs Init on the harness window, as the first NPP_SetWindow does.
    bool InitOnWindow();
    // Ends the embedding as NPP_Destroy does.
    void Destroy();
    // The plug-in's table as NP_GetEntryPoints fills it.
    static NPPluginFuncs PluginTable();

    // The scriptable object; the harness gives its reference back at the end.
    ::NPObject* Object();
    MemberAnswer Invoke(const char* name, std::initializer_list<host::NPVariant> args = {});
    MemberAnswer InvokeDefault(std::initializer_list<host::NPVariant> args);
    bool Register(const char* eventName, host::PageFunction& callback);

    std::vector<std::string> ComponentCalls() const { return components.Descriptions(); }

    host::Browser browser;
    RecordingSource components;
    TestWindow window;
    NPP_t npp;
    PluginInstance* instance;

private:
    ::NPObject* object = nullptr;
};

#endif
