#include "PluginStart.h"

#include "PluginFinder.h"
#include "PluginListing.h"
#include "Texts.h"
#include "WideText.h"

namespace host {

StartedPlugin StartPlugin(const std::wstring& pluginsFolder, const std::function<void(const std::string&)>& say,
                          const std::function<NPError(PluginModule&)>& start) {
    PluginFinder finder(pluginsFolder);
    StartedPlugin started;
    started.plugins = finder.Plugins();
    for (const std::string& passed : finder.PassedOver())
        say("passed over: " + passed);
    started.found = started.plugins.size();
    for (size_t i = 0; i < started.plugins.size() && started.found == started.plugins.size(); ++i) {
        if (started.plugins[i].Serves(PageMimeType))
            started.found = i;
    }
    if (started.found == started.plugins.size()) {
        say(std::string("no plug-in serves ") + PageMimeType + " in " + finder.Places());
        return started;
    }
    const PluginFile& found = started.plugins[started.found];
    say(Utf8Of(found.path) + " (" + found.productName + ", " + found.description + ") serves " + PageMimeType +
        "; found " + found.origin);
    std::unique_ptr<PluginModule> module(new PluginModule(found.path));
    if (!module->IsLoaded()) {
        say("the plug-in " + Utf8Of(found.path) + " could not be loaded");
        return started;
    }
    NPError answer = start(*module);
    if (answer != NPERR_NO_ERROR) {
        say("NP_GetEntryPoints or NP_Initialize answered " + NpErrorName(answer));
        return started;
    }
    started.module = std::move(module);
    return started;
}

}  // namespace host
