#include "Demo.h"

#include "Browser.h"
#include "Embedding.h"
#include "KelvoraStandIn.h"
#include "PageFunction.h"
#include "PluginModule.h"
#include "Variants.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace host {

namespace {

// Message ids in the application's private range, which starts at WM_USER. They must equal the ids
// the plug-in listens for, or the callbacks registered below are not reached.
const UINT WM_OPENNETPLAYBYTIME = WM_USER + 100;
const UINT WM_BACKUPBEGINTIMECHANGED = WM_USER + 101;
const UINT WM_BACKUPENDTIMECHANGED = WM_USER + 102;
const UINT WM_HOLDINGMOUSEBYTIME = WM_USER + 103;

// Keeps one char per wide character, which is faithful for ASCII only. It serves printing alone;
// the module is given the wide path itself.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::string ArgumentList(const std::vector<NPVariant>& args) {
    std::string list;
    for (const NPVariant& arg : args)
        list += (list.empty() ? "" : ", ") + Describe(arg);
    return list;
}

// The component calls recorded since `from`, as the stand-in describes them.
std::string ComponentSawSince(int from) {
    std::string seen;
    KelvoraStandInCall call;
    // The log is read by index until KelvoraStandIn_GetCall answers zero, so no end count is
    // needed. If `from` is already the end, the loop does not run and the text is "nothing".
    for (int i = from; KelvoraStandIn_GetCall(i, &call); ++i)
        seen += (seen.empty() ? "" : "; ") + std::string(call.description);
    return seen.empty() ? "nothing" : seen;
}

class Demo {
public:
    explicit Demo(const std::wstring& pluginPath) : module_(pluginPath) {}

    // Teardown is reached only after a successful embedding. On an early return the members'
    // destructors do the cleaning up, and no leak report is printed.
    int Run() {
        if (!Load() || !Embed())
            return 1;
        CallMethods();
        FireEvents();
        return TearDown();
    }

private:
    bool Load() {
        std::printf("Loading %s as a browser does\n", Narrow(module_.Path()).c_str());
        if (!module_.IsLoaded()) {
            std::printf("  the DLL could not be loaded\n");
            return false;
        }
        std::printf("  MIME type from the version resource: %s\n", module_.MimeType().c_str());
        std::printf("  product %s, %s\n", module_.VersionString("ProductName").c_str(),
                    module_.VersionString("FileDescription").c_str());
        // The plug-in receives the address of the table inside browser_, so the browser has to
        // stay in place for as long as the module is in use.
        NPError started = module_.Start(browser_.Functions());
        std::printf("  NP_GetEntryPoints and NP_Initialize: %d\n", started);
        return started == NPERR_NO_ERROR;
    }

    bool Embed() {
        embedding_.reset(new Embedding(module_, browser_));
        std::printf("\nOne embedding on a real window\n");
        std::printf("  NPP_New: %d\n", embedding_->NewAnswer());
        // Taken after NPP_New and before NPP_SetWindow, so the printed calls are those caused by
        // the window alone.
        int from = KelvoraStandIn_CallCount();
        NPError window = embedding_->SetWindow();
        std::printf("  NPP_SetWindow: %d; the component saw: %s\n", window, ComponentSawSince(from).c_str());
        std::printf("  scriptable object from NPP_GetValue: %s\n", embedding_->Script().Get() ? "yes" : "none");
        // All three are needed to go on: later steps invoke methods on the scriptable object, so a
        // missing one counts as failure even when both NPP calls succeeded.
        return embedding_->NewAnswer() == NPERR_NO_ERROR && window == NPERR_NO_ERROR && embedding_->Script().Get();
    }

    // Makes one method call and prints both sides of it. The log position is taken before Invoke,
    // and the result is described only when the call was accepted; a refusal is shown as a throw.
    void Call(const char* method, const std::vector<NPVariant>& args) {
        int from = KelvoraStandIn_CallCount();
        ScriptAnswer answer = embedding_->Script().Invoke(method, args);
        std::string page = answer.answer ? "returns " + Describe(answer.result) : "throws (call refused)";
        std::printf("  plugin.%s(%s) %s; the component saw: %s\n", method, ArgumentList(args).c_str(), page.c_str(),
                    ComponentSawSince(from).c_str());
    }

    void CallMethods() {
        std::printf("\nThe page calls the plug-in's methods\n");
        // A fraction, to show the number conversion: truncation toward zero makes 3 of 3.7.
        Call("MoveAxes", {Double(3.7)});
        Call("EnlargeAxes", {Int(2), Int(3)});
        Call("SetSelectionByTime", {Int(3600), Bool(true), Int(7200)});
        Call("AddRecordInfo", {Int(1), String("2024-05-01 08:00:00|2024-05-01 09:30:00")});
        Call("AddRecordToSecAxes", {String("2024-05-01 10:00:00|2024-05-01 10:05:00")});
        Call("SetTimeCursorEnable", {Int(1), Bool(true)});
        Call("ShowSecAxes", {Bool(true)});
        KelvoraStandIn_SetAnswer("SetProtolForWeb", 0);
        std::printf("  (the component will answer false to SetProtolForWeb)\n");
        Call("setProtolForWeb", {String("rtsp")});
        // A text where a number is expected, to show a refused call: no conversion from "3" to 3
        // takes place.
        Call("MoveAxes", {String("3")});
        Call("ClearAllAxesRecordInfo", {});
    }

    // Creates a page function that prints what it receives and passes it to AddEventListener. The
    // function is kept even when registration failed, so that all of them are released at one
    // point in TearDown.
    void Register(const char* event) {
        std::unique_ptr<PageFunction> callback(new PageFunction(browser_));
        std::string name = event;
        // The name is captured as a copy because the function runs later, when an event is fired,
        // and not during this call.
        callback->OnCall([name](PageFunction& self) {
            std::string args;
            for (const ValueCopy& arg : self.LastCall().arguments)
                args += (args.empty() ? "" : ", ") + Describe(arg);
            std::printf("    the page's %s callback received (%s)\n", name.c_str(), args.c_str());
        });
        bool registered = embedding_->Script()
                              .Invoke("AddEventListener", {String(event), callback->AsArgument()})
                              .answer;
        std::printf("  plugin.AddEventListener(\"%s\", function) %s\n", event,
                    registered ? "registered" : "failed");
        // Ownership moves to the demo here; otherwise the function would be destroyed on return,
        // before the component sends its first message.
        callbacks_.push_back(std::move(callback));
    }

    void Fire(const char* message, UINT id, uint32_t wParam, int32_t lParam) {
        std::printf("  the component sends %s (wParam %u, lParam %d)\n", message, wParam, lParam);
        intptr_t result = KelvoraStandIn_SendMessage(nullptr, id, wParam, lParam);
        std::printf("    message result %d\n", static_cast<int>(result));
    }

    // The callbacks have to be registered before the messages are sent, since each message is sent
    // once and its effect is printed at once.
    void FireEvents() {
        std::printf("\nThe page registers callbacks for the four events\n");
        Register("OnOpenNetPlayByTime");
        Register("BackUpBeginTimeChanged");
        Register("BackUpEndTimeChanged");
        Register("OnHoldingMouseByTime");
        std::printf("\nThe component reports user actions\n");
        Fire("WM_OPENNETPLAYBYTIME", WM_OPENNETPLAYBYTIME, 3725, -1);
        Fire("WM_BACKUPBEGINTIMECHANGED", WM_BACKUPBEGINTIMECHANGED, 28800, 1);
        Fire("WM_BACKUPENDTIMECHANGED", WM_BACKUPENDTIMECHANGED, 34200, 1);
        std::printf("  the component sends WM_HOLDINGMOUSEBYTIME (wParam 86399, integers 12 and -7)\n");
        // This event carries two integers besides wParam, so it has a sending function of its own
        // instead of going through Fire.
        intptr_t result = KelvoraStandIn_SendHoldingMouse(nullptr, 86399, 12, -7);
        std::printf("    message result %d\n", static_cast<int>(result));
    }

    // The order matters: the instance is destroyed first, then the embedding and the page
    // functions are let go, and the module is shut down last. Only then are the counts read,
    // because references still held by the demo would otherwise show up as leaks.
    int TearDown() {
        std::printf("\nTeardown\n");
        int from = KelvoraStandIn_CallCount();
        NPError destroyed = embedding_->Destroy();
        std::printf("  NPP_Destroy: %d; the component saw: %s\n", destroyed, ComponentSawSince(from).c_str());
        embedding_.reset();
        callbacks_.clear();
        std::printf("  NP_Shutdown: %d\n", module_.Shutdown());
        size_t blocks = browser_.LiveBlocks();
        size_t objects = browser_.LiveObjects();
        unsigned errors = browser_.Errors();
        int components = KelvoraStandIn_LiveComponents();
        std::printf("  left behind: %u memory blocks, %u objects, %d components; %u faulty releases or frees\n",
                    static_cast<unsigned>(blocks), static_cast<unsigned>(objects), components, errors);
        // Leaks and misuse are both counted: a block freed twice leaves nothing behind but still
        // raises Errors.
        bool clean = blocks == 0 && objects == 0 && errors == 0 && components == 0;
        std::printf("%s\n", clean ? "No leaks." : "LEAKS FOUND.");
        return clean && destroyed == NPERR_NO_ERROR ? 0 : 1;
    }

    // Members are destroyed in reverse order, so the callbacks and the embedding go before the
    // module, and the browser goes last. This keeps the function table valid while the others
    // clean up, including after an early return or an exception.
    Browser browser_;
    PluginModule module_;
    std::unique_ptr<Embedding> embedding_;
    std::vector<std::unique_ptr<PageFunction>> callbacks_;
};

}  // namespace

int RunDemo(const std::wstring& pluginPath) {
    // An exception from any step ends as status 1 instead of leaving the function. The Demo is a
    // temporary, so it is destroyed before the message is printed.
    try {
        return Demo(pluginPath).Run();
    } catch (...) {
        std::printf("the demo stopped on an unexpected error\n");
        return 1;
    }
}

}  // namespace host
