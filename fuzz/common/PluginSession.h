// One embedding for one fuzz input: the watching browser made the plug-in's
// browser, a window whose own procedure writes down every message that
// reaches it, and a plug-in instance with the watching component. The page
// side (callbacks, calls) belongs to the fuzz target.
#ifndef MORVANE_FUZZ_PLUGIN_SESSION_H
#define MORVANE_FUZZ_PLUGIN_SESSION_H

#include <windows.h>

#include <vector>

#include "WatchingBrowser.h"
#include "WatchingComponent.h"
#include "entry/NpapiRecords.h"
#include "instance/PluginInstance.h"

struct Delivery {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class PluginSession {
public:
    PluginSession();
    // Ends what is still open and checks that every block went back and
    // that the browser saw no bad free or use of a dead object.
    ~PluginSession();
    PluginSession(const PluginSession&) = delete;
    PluginSession& operator=(const PluginSession&) = delete;

    // The first NPP_SetWindow's Init; true when it succeeded.
    bool Init();
    void Shutdown();
    // Shutdown and deletion, as NPP_Destroy does.
    void EndInstance();
    // The scriptable object, with the browser's reference; null once given up.
    NPObject* Object() const { return object; }
    // Gives the browser's reference back; every object must then be gone.
    void ReleaseObjectAndCheckNoneLive();

    // What reached the window's own procedure, and what it answers.
    const std::vector<Delivery>& Delivered() const;
    static LRESULT OwnAnswer(UINT message, WPARAM wParam, LPARAM lParam);

    WatchingBrowser browser;
    WatchingComponent component;
    OneComponentSource source;
    HWND window;
    NPP_t npp;
    PluginInstance* instance;

private:
    NPObject* object;
};

#endif
