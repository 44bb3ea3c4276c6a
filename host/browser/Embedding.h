// One embedding of the plug-in in a page, driven as a browser drives it: an
// NPP made with NPP_New for the plug-in's MIME type, a real plug-in window,
// NPP_SetWindow, the scriptable object from NPP_GetValue, and NPP_Destroy.
//
// After NPP_Destroy the NPP's memory is made inaccessible, as a browser frees
// it: a plug-in that still reaches through it faults at once.
#ifndef MORVANE_HOST_EMBEDDING_H
#define MORVANE_HOST_EMBEDDING_H

#include "Browser.h"
#include "HostWindow.h"
#include "PluginModule.h"
#include "ScriptObject.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace host {

// What NPP_New receives as argn and argv, in order. A null value is passed
// as a null pointer.
struct EmbeddingArgument {
    std::string name;
    std::string value;
    bool hasValue = true;
};

class Embedding {
public:
    // Runs NPP_New; the module must have been started.
    Embedding(const PluginModule& module, Browser& browser,
              HostWindow::Procedure procedure = HostWindow::Procedure::First);
    // The same for an element of a page: its arguments, and a window whose
    // client area is width by height.
    Embedding(const PluginModule& module, Browser& browser, std::vector<EmbeddingArgument> arguments, int width,
              int height);
    virtual ~Embedding();
    Embedding(const Embedding&) = delete;
    Embedding& operator=(const Embedding&) = delete;

    NPError NewAnswer() const;
    NPP Npp() const;
    const NPPluginFuncs& Functions() const;
    HostWindow& Window();

    // NPP_SetWindow with an NPWindow for the embedding's own window, for
    // another window (a null handle gives an NPWindow without a window), or
    // with no NPWindow at all.
    NPError SetWindow();
    NPError SetWindow(HWND handle);
    NPError SetNullWindow();

    // The browser's scriptable object, asked for on first use and kept until
    // Destroy; a null object when the plug-in gave none.
    ScriptObject& Script();
    // A further NPP_GetValue for the scriptable object, with its own reference.
    ScriptObject RequestScriptableObject();

    // The size of the window as NPP_SetWindow reports it.
    uint32_t WindowWidth() const;
    uint32_t WindowHeight() const;

    // A real WM_SIZE through the system.
    void Resize(int width, int height);

    // NPP_Destroy, then the browser gives back its scriptable object and
    // frees the NPP. Further calls answer NPERR_INVALID_INSTANCE_ERROR.
    NPError Destroy();
    bool IsDestroyed() const;
    // After Destroy, closes the window, as a browser removes the plug-in's
    // window with its element; the embedding's record of the window's
    // messages stays.
    void CloseWindow();

private:
    Embedding(const PluginModule& module, Browser& browser, std::unique_ptr<HostWindow> window,
              std::vector<EmbeddingArgument> arguments);

    const PluginModule& module_;
    Browser& browser_;
    std::unique_ptr<HostWindow> window_;
    std::string mimeType_;
    // Kept for the instance's life, as a browser keeps them.
    std::vector<EmbeddingArgument> arguments_;
    std::vector<char*> names_;
    std::vector<char*> values_;
    void* nppPage_;
    NPP npp_;
    NPError newAnswer_;
    std::unique_ptr<ScriptObject> script_;
    bool destroyed_ = false;
};

}  // namespace host

#endif
