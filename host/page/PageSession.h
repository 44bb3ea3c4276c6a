// One run of the page host: finds the plug-in as a browser does, loads and
// starts it, embeds it on a real window, runs the page's files with
// `plugin`, `component`, `host` and `console`, tears everything down as a
// browser does, and reports what the plug-in did not give back.
#ifndef MORVANE_HOST_PAGE_SESSION_H
#define MORVANE_HOST_PAGE_SESSION_H

#include "Browser.h"
#include "Embedding.h"
#include "HostBinding.h"
#include "NumberRule.h"
#include "PageRuntime.h"
#include "PluginModule.h"
#include "ScriptBridge.h"
#include "StandInControl.h"

#include <memory>
#include <string>
#include <vector>

namespace host {

struct PageOptions {
    NumberMode numbers = NumberMode::Int32WhenIntegral;
    std::wstring pluginsFolder;
    std::vector<std::string> pages;
};

class PageSession : public HostOperations {
public:
    explicit PageSession(PageOptions options);
    ~PageSession() override;

    // The exit status: 0 when no page code left an error uncaught and the
    // plug-in gave back everything; 1 when not; 2 when the plug-in could not
    // be found, loaded, started or embedded.
    virtual int Run();

    std::string Resize(int width, int height) override;
    std::string Destroy() override;
    std::string Create() override;

private:
    bool Load();
    void TearDown();
    // True when nothing is left behind.
    bool Report();
    Embedding* Live() const;

    PageOptions options_;
    Browser browser_;
    std::unique_ptr<PluginModule> module_;
    std::unique_ptr<StandInControl> standIn_;
    PageRuntime runtime_;
    std::unique_ptr<ScriptBridge> bridge_;
    // Destroyed embeddings stay until the end, so that their NPP stays
    // unreadable memory rather than becoming someone else's.
    std::vector<std::unique_ptr<Embedding>> embeddings_;
    bool started_ = false;
    bool tornDown_ = false;
};

}  // namespace host

#endif
