// One run of the page host: finds the plug-in as a browser does, loads and
// starts it, embeds it on a real window, runs the page's files with
// `plugin`, `component`, `host` and `console`, tears everything down as a
// browser does, and reports what the plug-in did not give back.
#ifndef MORVANE_HOST_PAGE_SESSION_H
#define MORVANE_HOST_PAGE_SESSION_H

#include "Embedding.h"
#include "HostBinding.h"
#include "PageOptions.h"
#include "PageOutput.h"
#include "PageRuntime.h"
#include "PluginModule.h"
#include "ScriptBridge.h"
#include "StandInControl.h"
#include "TimeLimit.h"
#include "TracingBrowser.h"

#include <memory>
#include <string>
#include <vector>

namespace host {

class PageSession : public HostOperations {
public:
    // The time limit starts now.
    PageSession(PageOptions options, PageOutput& output);
    ~PageSession() override;

    // The exit status (RunStatus): RunPassed when no page code left an error
    // uncaught, every test() passed and the plug-in gave back everything;
    // RunPageFailed when not; RunNotStarted when the plug-in could not be
    // found, loaded, started or embedded; RunCrashed past the time limit.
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
    // One of the host's calls into the plug-in: traced, and named for a
    // crash report while it runs.
    template <typename Call>
    NPError NppCall(const std::string& what, Call call);
    // ": why" when the component library beside the plug-in is unusable.
    std::string ComponentProblem() const;

    PageOptions options_;
    PageOutput& output_;
    TimeLimit limit_;
    TracingBrowser browser_;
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
