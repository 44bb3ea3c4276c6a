// One run of the page host: finds the plug-in as a browser does, loads and
// starts it, embeds it on a real window, runs the page's files with
// `plugin`, `component`, `host` and `console` (or, for an HTML page, embeds
// it for each of the page's elements and runs the page's scripts, events and
// timers), tears everything down as a browser does, and reports what the
// plug-in did not give back.
#ifndef MORVANE_HOST_PAGE_SESSION_H
#define MORVANE_HOST_PAGE_SESSION_H

#include "Embedding.h"
#include "HostBinding.h"
#include "PageDocument.h"
#include "PageDom.h"
#include "PageOptions.h"
#include "PageOutput.h"
#include "PageRuntime.h"
#include "PageTimers.h"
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
    // found, loaded, started or embedded, or the page's document not read;
    // RunCrashed past the time limit, which the output's closing lines
    // then tell.
    virtual int Run();

    std::string Resize(int width, int height) override;
    std::string Destroy() override;
    std::string Create() override;

private:
    bool Load();
    // The scripts of the files given, with `plugin` and `host`. False when
    // the plug-in could not be embedded.
    bool RunFiles();
    // An HTML page, whose document has been read: its embeddings, scripts,
    // load events and timers. False when an element could not be embedded;
    // timersPassedLimit tells whether the timers ran past the time limit.
    bool RunDocument(bool& timersPassedLimit);
    void RunScriptElement(size_t index);
    std::string EmbedElement(size_t index);
    // A new embedding from make() (which runs NPP_New), then NPP_SetWindow
    // and NPP_GetValue for its scriptable object; empty when done, else what
    // went wrong. The embedding is kept either way.
    template <typename Make>
    std::string Embed(const std::string& what, Make make, NPObject*& object);
    void TearDown();
    // True when nothing is left behind.
    bool Report();
    Embedding* Live() const;
    // One of the host's calls into the plug-in: traced, and named for a
    // crash report while it runs.
    template <typename Call>
    NPError NppCall(const std::string& what, Call call);
    // What the page's timers left when they ran past the time limit.
    std::string TimersPastLimit() const;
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
    PageDocument document_;
    std::unique_ptr<PageDom> dom_;
    std::unique_ptr<PageTimers> timers_;
    // Destroyed embeddings stay until the end, so that their NPP stays
    // unreadable memory rather than becoming someone else's.
    std::vector<std::unique_ptr<Embedding>> embeddings_;
    bool started_ = false;
    bool tornDown_ = false;
};

}  // namespace host

#endif
