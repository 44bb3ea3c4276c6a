#include "PageSession.h"

#include "ComponentBinding.h"
#include "PageTests.h"
#include "PluginFinder.h"
#include "RunActivity.h"
#include "RunStatus.h"
#include "WideText.h"

namespace host {

namespace {

// The type under which the page embeds the plug-in.
const char PageMimeType[] = "application/grid-plugin-version-1.0.0.1";

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/") + 1); }

std::string Joined(const std::vector<std::string>& items) {
    std::string list;
    for (const std::string& item : items)
        list += (list.empty() ? "" : ", ") + item;
    return list;
}

std::string Plural(size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

PageSession::PageSession(PageOptions options, PageOutput& output)
    : options_(std::move(options)),
      output_(output),
      limit_(options_.timeoutSeconds),
      browser_(output_, options_.trace),
      runtime_(output_, &limit_) {}

PageSession::~PageSession() { TearDown(); }

int PageSession::Run() {
    limit_.StartWatchdog();
    if (!Load())
        return RunNotStarted;
    standIn_.reset(new StandInControl(FolderOf(module_->Path())));
    bridge_.reset(new ScriptBridge(runtime_, browser_, options_.numbers));
    browser_.SetPageObjectClass(ScriptBridge::PageObjectClass());
    duk_context* context = runtime_.Context();
    InstallHostBinding(context, *this, output_);
    InstallComponentBinding(context, *standIn_, browser_);
    InstallPageTests(context, output_);
    std::string failure = Create();
    if (!failure.empty()) {
        output_.Host("cannot embed the plug-in: " + failure);
        TearDown();
        return RunNotStarted;
    }
    duk_pop(context);
    for (const std::string& page : options_.pages)
        runtime_.RunFile(page);
    TearDown();
    bool clean = Report();
    if (runtime_.TimedOut())
        return RunCrashed;
    unsigned uncaught = runtime_.UncaughtErrors();
    unsigned failedTests = output_.Failed();
    output_.Close(uncaught == 0, clean);
    if (uncaught == 0 && failedTests == 0 && clean)
        return RunPassed;
    std::vector<std::string> reasons;
    if (failedTests > 0)
        reasons.push_back(Plural(failedTests, "failed test", "failed tests"));
    if (uncaught > 0)
        reasons.push_back(Plural(uncaught, "uncaught error", "uncaught errors"));
    if (!clean)
        reasons.push_back("the plug-in did not give everything back");
    output_.Host("FAILED: " + Joined(reasons));
    return RunPageFailed;
}

bool PageSession::Load() {
    PluginFinder finder(options_.pluginsFolder);
    PluginFile found;
    bool any = finder.Find(PageMimeType, found);
    for (const std::string& passed : finder.PassedOver())
        output_.Host("passed over: " + passed);
    if (!any) {
        output_.Host(std::string("no plug-in serves ") + PageMimeType + " in " + finder.Places());
        return false;
    }
    output_.Host(Utf8Of(found.path) + " (" + found.productName + ", " + found.description + ") serves " + PageMimeType +
        "; found " + found.origin);
    module_.reset(new PluginModule(found.path));
    if (!module_->IsLoaded()) {
        output_.Host("the plug-in could not be loaded");
        return false;
    }
    NPError started = NppCall("NP_GetEntryPoints and NP_Initialize", [&] { return module_->Start(browser_.Functions()); });
    if (started != NPERR_NO_ERROR) {
        output_.Host("NP_GetEntryPoints or NP_Initialize answered " + NpErrorName(started));
        return false;
    }
    started_ = true;
    return true;
}

template <typename Call>
NPError PageSession::NppCall(const std::string& what, Call call) {
    RunActivity activity(what);
    browser_.Trace(what);
    NPError answer = call();
    browser_.Trace(what + " answered " + NpErrorName(answer));
    return answer;
}

std::string PageSession::ComponentProblem() const {
    std::string problem = standIn_ ? standIn_->LibraryProblem() : std::string();
    return problem.empty() ? problem : ": " + problem;
}

Embedding* PageSession::Live() const {
    if (embeddings_.empty() || embeddings_.back()->IsDestroyed())
        return nullptr;
    return embeddings_.back().get();
}

std::string PageSession::Create() {
    if (Live())
        return "the page has its embedding already; host.destroy() it first";
    duk_context* context = runtime_.Context();
    duk_push_null(context);
    duk_put_global_string(context, "plugin");
    std::unique_ptr<Embedding> embedding;
    NPError created = NppCall(std::string("NPP_New for ") + PageMimeType, [&] {
        embedding.reset(new Embedding(*module_, browser_));
        return embedding->NewAnswer();
    });
    Embedding& made = *embedding;
    embeddings_.push_back(std::move(embedding));
    if (created != NPERR_NO_ERROR)
        return "NPP_New answered " + NpErrorName(created);
    NPError window = NppCall("NPP_SetWindow", [&] { return made.SetWindow(); });
    if (window != NPERR_NO_ERROR)
        return "NPP_SetWindow answered " + NpErrorName(window) + ComponentProblem();
    NPObject* object = nullptr;
    {
        RunActivity activity("NPP_GetValue for the scriptable object");
        object = made.Script().Get();
    }
    browser_.Trace("NPP_GetValue for the scriptable object answered " + browser_.Name(object));
    if (!object)
        return "NPP_GetValue gave no scriptable object";
    bridge_->PushObject(object);
    duk_dup(context, -1);
    duk_put_global_string(context, "plugin");
    return {};
}

std::string PageSession::Destroy() {
    Embedding* live = Live();
    if (!live)
        return "there is no embedding to destroy";
    NppCall("NPP_Destroy", [&] { return live->Destroy(); });
    return {};
}

std::string PageSession::Resize(int width, int height) {
    Embedding* live = Live();
    if (!live)
        return "there is no embedding to resize";
    // The system reports the new size to the window with WM_SIZE; the
    // browser then tells the plug-in its new window record.
    {
        RunActivity activity("WM_SIZE of the plug-in window");
        live->Resize(width, height);
    }
    NPError window = NppCall("NPP_SetWindow " + std::to_string(width) + "x" + std::to_string(height),
                             [&] { return live->SetWindow(); });
    if (window != NPERR_NO_ERROR)
        return "NPP_SetWindow answered " + NpErrorName(window) + ComponentProblem();
    return {};
}

void PageSession::TearDown() {
    if (tornDown_)
        return;
    tornDown_ = true;
    for (auto& embedding : embeddings_)
        if (!embedding->IsDestroyed())
            NppCall("NPP_Destroy", [&] { return embedding->Destroy(); });
    if (bridge_)
        bridge_->Close();
    embeddings_.clear();
    if (started_)
        NppCall("NP_Shutdown", [&] { return module_->Shutdown(); });
}

bool PageSession::Report() {
    std::vector<std::string> held;
    if (size_t blocks = browser_.LiveBlocks())
        held.push_back(Plural(blocks, "NPN_MemAlloc block", "NPN_MemAlloc blocks"));
    std::vector<uint32_t> pageObjects = bridge_->HeldPageObjects();
    if (!pageObjects.empty()) {
        uint32_t references = 0;
        for (uint32_t count : pageObjects)
            references += count;
        held.push_back(Plural(pageObjects.size(), "object of the page", "objects of the page") + " (" +
                       Plural(references, "reference", "references") + ")");
    }
    if (size_t own = browser_.LiveObjects() - pageObjects.size())
        held.push_back(Plural(own, "object of its own", "objects of its own"));
    if (int components = standIn_->LiveComponents())
        held.push_back(Plural(static_cast<size_t>(components), "component", "components"));
    std::vector<std::string> faults;
    if (unsigned frees = browser_.BadFrees())
        faults.push_back(Plural(frees, "NPN_MemFree of no live block", "NPN_MemFree calls of no live block"));
    if (unsigned uses = browser_.BadObjectUses())
        faults.push_back(Plural(uses, "use of a dead object", "uses of dead objects"));
    if (unsigned freed = browser_.FreedWhileRunning())
        faults.push_back(Plural(freed, "last release of an object while it was being called",
                                "last releases of objects while they were being called"));
    if (held.empty() && faults.empty()) {
        output_.Host("the plug-in gave back everything it was given");
        return true;
    }
    if (!held.empty())
        output_.Host("the plug-in still holds " + Joined(held));
    if (!faults.empty())
        output_.Host("the plug-in made " + Joined(faults));
    return false;
}

}  // namespace host
