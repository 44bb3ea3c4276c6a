#include "Embedding.h"

#include "ConventionCheck.h"

#include <cstring>

namespace host {

namespace {

// Beyond handle and type the record stays zero when the handle is null or GetClientRect fails. A
// client area of 480 by 120 gives width 480, height 120 and a clipRect from 0,0 to 480,120.
NPWindow WindowRecordFor(HWND handle) {
    NPWindow record;
    std::memset(&record, 0, sizeof record);
    record.window = handle;
    record.type = NPWindowTypeWindow;
    RECT client = {0, 0, 0, 0};
    if (handle && GetClientRect(handle, &client)) {
        record.width = static_cast<uint32_t>(client.right - client.left);
        record.height = static_cast<uint32_t>(client.bottom - client.top);
        record.clipRect.right = static_cast<uint16_t>(record.width);
        record.clipRect.bottom = static_cast<uint16_t>(record.height);
    }
    return record;
}

// Each NPP has a page of its own, made inaccessible once the NPP is
// destroyed and never used again. The pages come many to a reservation of
// the system's allocation granularity (64 KB), which one page each would use
// up the address space of a page that makes and removes thousands of
// embeddings.
void* NewNppPage() {
    static char* region = nullptr;
    static size_t used = 0;
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    if (!region || used + system.dwPageSize > system.dwAllocationGranularity) {
        region = static_cast<char*>(VirtualAlloc(nullptr, system.dwAllocationGranularity, MEM_RESERVE, PAGE_NOACCESS));
        used = 0;
        if (!region)
            return nullptr;
    }
    void* page = VirtualAlloc(region + used, system.dwPageSize, MEM_COMMIT, PAGE_READWRITE);
    used += system.dwPageSize;
    return page;
}

}  // namespace

Embedding::Embedding(const PluginModule& module, Browser& browser, HostWindow::Procedure procedure)
    : Embedding(module, browser, std::unique_ptr<HostWindow>(new HostWindow(procedure)), {}) {}

Embedding::Embedding(const PluginModule& module, Browser& browser, std::vector<EmbeddingArgument> arguments,
                     int width, int height)
    : Embedding(module, browser,
                std::unique_ptr<HostWindow>(new HostWindow(HostWindow::Procedure::First, width, height)),
                std::move(arguments)) {}

Embedding::Embedding(const PluginModule& module, Browser& browser, std::unique_ptr<HostWindow> window,
                     std::vector<EmbeddingArgument> arguments)
    : module_(module),
      browser_(browser),
      window_(std::move(window)),
      mimeType_(module.MimeType()),
      arguments_(std::move(arguments)),
      nppPage_(NewNppPage()),
      npp_(static_cast<NPP>(nppPage_)),
      newAnswer_(NPERR_GENERIC_ERROR) {
    for (EmbeddingArgument& argument : arguments_) {
        names_.push_back(&argument.name[0]);
        values_.push_back(argument.hasValue ? &argument.value[0] : nullptr);
    }
    if (!npp_ || !Functions().newp)
        return;
    npp_->pdata = nullptr;
    npp_->ndata = this;
    newAnswer_ = CallCdecl("NPP_New", Functions().newp, &mimeType_[0], npp_, NP_EMBED,
                           static_cast<int16_t>(names_.size()), names_.empty() ? nullptr : names_.data(),
                           values_.empty() ? nullptr : values_.data(), nullptr);
}

Embedding::~Embedding() {
    Destroy();
    if (nppPage_)
        VirtualFree(nppPage_, sizeof(NPP_t), MEM_DECOMMIT);
}

NPError Embedding::NewAnswer() const { return newAnswer_; }

NPP Embedding::Npp() const { return npp_; }

const NPPluginFuncs& Embedding::Functions() const { return module_.Functions(); }

HostWindow& Embedding::Window() { return *window_; }

NPError Embedding::SetWindow() { return SetWindow(window_->Handle()); }

NPError Embedding::SetWindow(HWND handle) {
    if (destroyed_ || !npp_ || !Functions().setwindow)
        return NPERR_INVALID_INSTANCE_ERROR;
    NPWindow record = WindowRecordFor(handle);
    return CallCdecl("NPP_SetWindow", Functions().setwindow, npp_, &record);
}

NPError Embedding::SetNullWindow() {
    if (destroyed_ || !npp_ || !Functions().setwindow)
        return NPERR_INVALID_INSTANCE_ERROR;
    return CallCdecl("NPP_SetWindow", Functions().setwindow, npp_, nullptr);
}

// The reference is good until Destroy; a call after that makes a new wrapper around a null object.
ScriptObject& Embedding::Script() {
    if (!script_)
        script_.reset(new ScriptObject(RequestScriptableObject()));
    return *script_;
}

ScriptObject Embedding::RequestScriptableObject() {
    NPObject* object = nullptr;
    // An error answer drops whatever the plug-in wrote to object, so only a pointer from a
    // successful call is wrapped.
    if (!destroyed_ && npp_ && Functions().getvalue &&
        CallCdecl("NPP_GetValue", Functions().getvalue, npp_, NPPVpluginScriptableNPObject, &object) !=
            NPERR_NO_ERROR)
        object = nullptr;
    return ScriptObject(browser_, object);
}

uint32_t Embedding::WindowWidth() const { return WindowRecordFor(window_->Handle()).width; }

uint32_t Embedding::WindowHeight() const { return WindowRecordFor(window_->Handle()).height; }

void Embedding::Resize(int width, int height) { window_->Resize(width, height); }

NPError Embedding::Destroy() {
    if (destroyed_ || !npp_ || !Functions().destroy)
        return NPERR_INVALID_INSTANCE_ERROR;
    // Set before the call, so that a plug-in re-entering the host from NPP_Destroy cannot start a
    // second one. The scriptable object goes back before the page is closed, since its release can
    // still run plug-in code that reads the NPP.
    destroyed_ = true;
    NPError answer = CallCdecl("NPP_Destroy", Functions().destroy, npp_, nullptr);
    script_.reset();
    DWORD previous;
    VirtualProtect(nppPage_, sizeof(NPP_t), PAGE_NOACCESS, &previous);
    return answer;
}

bool Embedding::IsDestroyed() const { return destroyed_; }

void Embedding::CloseWindow() {
    if (destroyed_)
        window_->Close();
}

}  // namespace host
