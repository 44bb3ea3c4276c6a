// Finding, loading and starting the plug-in that pages embed, as a browser
// does, for both programs that host it (the page host's plug-in side and the
// bridge): every plug-in of the plug-ins folder and the registry, each one
// passed over named, the first that serves the pages' type, loaded, and
// started with NP_GetEntryPoints and NP_Initialize.
#ifndef MORVANE_HOST_PLUGIN_START_H
#define MORVANE_HOST_PLUGIN_START_H

#include "PluginFile.h"
#include "PluginModule.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host {

struct StartedPlugin {
    std::vector<PluginFile> plugins;       // every plug-in found, in the order found
    size_t found = 0;                      // which of them serves the type; plugins.size() when none
    std::unique_ptr<PluginModule> module;  // loaded and started, or null
};

// `say(line)` hears each step and why it went no further; `start(module)`
// makes the start call, as the program calls into the plug-in.
StartedPlugin StartPlugin(const std::wstring& pluginsFolder, const std::function<void(const std::string&)>& say,
                          const std::function<NPError(PluginModule&)>& start);

}  // namespace host

#endif
