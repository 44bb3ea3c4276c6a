#include "PageSession.h"

#include "ComponentBinding.h"
#include "PluginFinder.h"
#include "WideText.h"

#include <cstdio>

namespace host {

namespace {

// The type under which the page embeds the plug-in.
const char PageMimeType[] = "application/grid-plugin-version-1.0.0.1";

std::string ErrorName(NPError error) {
    switch (error) {
    case NPERR_NO_ERROR:
        return "NPERR_NO_ERROR";
    case NPERR_GENERIC_ERROR:
        return "NPERR_GENERIC_ERROR";
    case NPERR_INVALID_INSTANCE_ERROR:
        return "NPERR_INVALID_INSTANCE_ERROR";
    case NPERR_INVALID_FUNCTABLE_ERROR:
        return "NPERR_INVALID_FUNCTABLE_ERROR";
    case NPERR_MODULE_LOAD_FAILED_ERROR:
        return "NPERR_MODULE_LOAD_FAILED_ERROR";
    case NPERR_OUT_OF_MEMORY_ERROR:
        return "NPERR_OUT_OF_MEMORY_ERROR";
    case NPERR_INCOMPATIBLE_VERSION_ERROR:
        return "NPERR_INCOMPATIBLE_VERSION_ERROR";
    default:
        return "error " + std::to_string(error);
    }
}

void Say(const std::string& line) {
    std::printf("host: %s\n", line.c_str());
    std::fflush(stdout);
}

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

PageSession::PageSession(PageOptions options) : options_(std::move(options)) {}

PageSession::~PageSession() { TearDown(); }

int PageSession::Run() {
    if (!Load())
        return 2;
    standIn_.reset(new StandInControl(FolderOf(module_->Path())));
    bridge_.reset(new ScriptBridge(runtime_, browser_, options_.numbers));
    duk_context* context = runtime_.Context();
    InstallHostBinding(context, *this);
    InstallComponentBinding(context, *standIn_);
    std::string failure = Create();
    if (!failure.empty()) {
        Say("cannot embed the plug-in: " + failure);
        TearDown();
        return 2;
    }
    duk_pop(context);
    for (const std::string& page : options_.pages)
        runtime_.RunFile(page);
    TearDown();
    bool clean = Report();
    unsigned uncaught = runtime_.UncaughtErrors();
    if (uncaught == 0 && clean)
        return 0;
    std::vector<std::string> reasons;
    if (uncaught > 0)
        reasons.push_back(Plural(uncaught, "uncaught error", "uncaught errors"));
    if (!clean)
        reasons.push_back("the plug-in did not give everything back");
    Say("FAILED: " + Joined(reasons));
    return 1;
}

bool PageSession::Load() {
    PluginFinder finder(options_.pluginsFolder);
    PluginFile found;
    if (!finder.Find(PageMimeType, found)) {
        Say(std::string("no plug-in serves ") + PageMimeType + " in " + finder.Places());
        return false;
    }
    Say(Utf8Of(found.path) + " (" + found.productName + ", " + found.description + ") serves " + PageMimeType +
        "; found " + found.origin);
    module_.reset(new PluginModule(found.path));
    if (!module_->IsLoaded()) {
        Say("the plug-in could not be loaded");
        return false;
    }
    NPError started = module_->Start(browser_.Functions());
    if (started != NPERR_NO_ERROR) {
        Say("NP_GetEntryPoints or NP_Initialize answered " + ErrorName(started));
        return false;
    }
    started_ = true;
    return true;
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
    std::unique_ptr<Embedding> embedding(new Embedding(*module_, browser_));
    Embedding& made = *embedding;
    embeddings_.push_back(std::move(embedding));
    if (made.NewAnswer() != NPERR_NO_ERROR)
        return "NPP_New answered " + ErrorName(made.NewAnswer());
    NPError window = made.SetWindow();
    if (window != NPERR_NO_ERROR)
        return "NPP_SetWindow answered " + ErrorName(window);
    NPObject* object = made.Script().Get();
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
    live->Destroy();
    return {};
}

std::string PageSession::Resize(int width, int height) {
    Embedding* live = Live();
    if (!live)
        return "there is no embedding to resize";
    // The system reports the new size to the window with WM_SIZE; the
    // browser then tells the plug-in its new window record.
    live->Resize(width, height);
    NPError window = live->SetWindow();
    if (window != NPERR_NO_ERROR)
        return "NPP_SetWindow answered " + ErrorName(window);
    return {};
}

void PageSession::TearDown() {
    if (tornDown_)
        return;
    tornDown_ = true;
    for (auto& embedding : embeddings_)
        embedding->Destroy();
    if (bridge_)
        bridge_->Close();
    embeddings_.clear();
    if (started_)
        module_->Shutdown();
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
        Say("the plug-in gave back everything it was given");
        return true;
    }
    if (!held.empty())
        Say("the plug-in still holds " + Joined(held));
    if (!faults.empty())
        Say("the plug-in made " + Joined(faults));
    return false;
}

}  // namespace host
