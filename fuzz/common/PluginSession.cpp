/*
 * Sets up one embedding step by step and takes it down again, any broken expectation aborting the
 * run. The window comes first, then NP_Initialize with the browser's functions, then the instance
 * and its scriptable object. The delivered messages sit in one file-wide list, so sessions must
 * not overlap.
 */
#include "PluginSession.h"

#include "FuzzCheck.h"
#include "entry/BrowserFunctions.h"
#include "entry/EntryPoints.h"

namespace {

std::vector<Delivery> delivered;

LRESULT CALLBACK OwnProcedure(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    delivered.push_back({message, wParam, lParam});
    return PluginSession::OwnAnswer(message, wParam, lParam);
}

// Registers the class on the first call only, since a name can be registered once.
const char* WindowClass() {
    static const char* name = [] {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = OwnProcedure;
        windowClass.lpszClassName = "MorvaneFuzzWindow";
        RegisterClassA(&windowClass);
        return windowClass.lpszClassName;
    }();
    return name;
}

}  // namespace

PluginSession::PluginSession()
    : component(browser),
      source(component),
      window(CreateWindowA(WindowClass(), "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr)),
      npp(),
      instance(nullptr),
      object(nullptr) {
    FUZZ_CHECK(window != nullptr);
    // Drops what the window received while being created and what an earlier session left.
    delivered.clear();
    FUZZ_CHECK(NP_Initialize(reinterpret_cast<::NPNetscapeFuncs*>(browser.Functions())) == NPERR_NO_ERROR);
    instance = new PluginInstance(&npp, source);
    // Stored as the base pointer: a void pointer keeps no type, so readers must cast back to
    // exactly this one.
    npp.pdata = static_cast<PluginInstanceBase*>(instance);
    object = instance->GetScriptableObject();
    FUZZ_CHECK(object != nullptr);
}

PluginSession::~PluginSession() {
    EndInstance();
    if (object != nullptr) NPN_ReleaseObject(object);
    DestroyWindow(window);
    FUZZ_CHECK(!source.out);
    FUZZ_CHECK(browser.LiveBlocks() == 0);
    FUZZ_CHECK(browser.Errors() == 0);
}

bool PluginSession::Init() {
    NPWindow npWindow = {};
    npWindow.window = window;
    npWindow.width = 200;
    npWindow.height = 100;
    npWindow.type = NPWindowTypeWindow;
    return instance->Init(&npWindow);
}

void PluginSession::Shutdown() { instance->Shutdown(); }

void PluginSession::EndInstance() {
    // Makes a second call harmless, as when the destructor follows an explicit end.
    if (instance == nullptr) return;
    instance->Shutdown();
    DestroyPluginInstance(instance);
    instance = nullptr;
    npp.pdata = nullptr;
}

void PluginSession::ReleaseObjectAndCheckNoneLive() {
    if (object != nullptr) NPN_ReleaseObject(object);
    object = nullptr;
    FUZZ_CHECK(browser.LiveObjects() == 0);
}

const std::vector<Delivery>& PluginSession::Delivered() const { return delivered; }

LRESULT PluginSession::OwnAnswer(UINT message, WPARAM wParam, LPARAM lParam) {
    // All three values weigh in, so a lost or swapped one normally shows: message 1, wParam 2 and
    // lParam 3 give 62 + 21 + 1 = 84.
    return static_cast<LRESULT>(wParam * 31 + static_cast<WPARAM>(lParam) * 7 + message);
}
