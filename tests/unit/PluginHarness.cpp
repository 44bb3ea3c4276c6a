/*
 * Builds the surroundings a plug-in instance needs in a test and checks at the end that nothing is
 * left over. The constructor hands the browser's function table to the plug-in before it creates
 * the instance; InitOnWindow then ties the instance to a real window. Script calls go through the
 * function pointers of the scriptable object's class, as a browser makes them. Teardown shuts the
 * instance down, releases the object and only then counts what is still alive. Message counts sit
 * in one map shared by all test windows and keyed by handle.
 */
#include "PluginHarness.h"

#include <map>

#include "entry/EntryPoints.h"

namespace {

// Keyed by handle and kept outside TestWindow because messages already arrive inside
// CreateWindowA, before the object has stored its handle.
std::map<HWND, std::map<UINT, int>>& Counts() {
    static std::map<HWND, std::map<UINT, int>> counts;
    return counts;
}

LRESULT CALLBACK CountingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ++Counts()[window][message];
    return DefWindowProcA(window, message, wParam, lParam);
}

const char* WindowClass() {
    // The static initialiser registers the class once per process; a second registration under the
    // same name would fail.
    static const char* name = [] {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = CountingProcedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "npMorvaneUnitTestWindow";
        RegisterClassA(&windowClass);
        return windowClass.lpszClassName;
    }();
    return name;
}

}  // namespace

TestWindow::TestWindow()
    : handle(CreateWindowA(WindowClass(), "test", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr)) {}

TestWindow::~TestWindow() {
    DestroyWindow(handle);
    // Erased only after DestroyWindow, whose last messages would otherwise create the entry anew.
    // The system may reuse a handle, and a later window must not inherit old counts.
    Counts().erase(handle);
}

int TestWindow::Received(UINT message) const {
    // Looks up with find, so that asking about a message never received adds no entry and gives 0.
    auto window = Counts().find(handle);
    if (window == Counts().end()) return 0;
    auto count = window->second.find(message);
    return count == window->second.end() ? 0 : count->second;
}

WNDPROC TestWindow::OwnProcedure() const { return CountingProcedure; }

PluginHarness::PluginHarness() : npp() {
    EXPECT_EQ(NPERR_NO_ERROR, NP_Initialize(reinterpret_cast<::NPNetscapeFuncs*>(browser.Functions())));
    instance = new PluginInstance(&npp, components);
    // pdata is an untyped pointer, so it has to be read back as the same base type that is stored
    // here.
    npp.pdata = static_cast<PluginInstanceBase*>(instance);
}

PluginHarness::~PluginHarness() {
    Destroy();
    if (object != nullptr) NPN_ReleaseObject(object);
    EXPECT_EQ(0u, browser.LiveBlocks()) << "browser memory left allocated";
    EXPECT_EQ(0u, browser.LiveObjects()) << "objects left alive";
    EXPECT_EQ(0u, browser.Errors()) << "bad frees or uses of dead objects";
    EXPECT_TRUE(components.live.empty()) << "component not given back";
}

NPPluginFuncs PluginHarness::PluginTable() {
    NPPluginFuncs table = {};
    table.size = sizeof table;
    EXPECT_EQ(NPERR_NO_ERROR, NP_GetEntryPoints(&table));
    return table;
}

bool PluginHarness::InitOnWindow() {
    NPWindow npWindow = {};
    npWindow.window = window.Handle();
    npWindow.width = 200;
    npWindow.height = 100;
    npWindow.type = NPWindowTypeWindow;
    return instance->Init(&npWindow);
}

void PluginHarness::Destroy() {
    // Makes a second call harmless: a test may call Destroy itself, and the destructor calls it
    // again.
    if (instance == nullptr) return;
    instance->Shutdown();
    DestroyPluginInstance(instance);
    instance = nullptr;
}

::NPObject* PluginHarness::Object() {
    // One reference is taken and cached, matching the one release in the destructor. The first
    // call needs a live instance; later ones do not.
    if (object == nullptr) object = instance->GetScriptableObject();
    return object;
}

MemberAnswer PluginHarness::Invoke(const char* name, std::initializer_list<host::NPVariant> args) {
    ::NPObject* target = Object();
    ::NPVariant result = {};
    // A call that leaves the result untouched thus reads back as void.
    result.type = NPVariantType_Void;
    const bool answer =
        target->_class->invoke(target, browser.GetStringIdentifier(name), PluginSide(args.begin()),
                               static_cast<uint32_t>(args.size()), &result);
    return {answer, ResultCopy(result)};
}

MemberAnswer PluginHarness::InvokeDefault(std::initializer_list<host::NPVariant> args) {
    ::NPObject* target = Object();
    ::NPVariant result = {};
    result.type = NPVariantType_Void;
    const bool answer =
        target->_class->invokeDefault(target, PluginSide(args.begin()), static_cast<uint32_t>(args.size()), &result);
    return {answer, ResultCopy(result)};
}

bool PluginHarness::Register(const char* eventName, host::PageFunction& callback) {
    // Tells only whether the call was accepted; the value written as its result is dropped.
    return Invoke("AddEventListener", {host::String(eventName), callback.AsArgument()}).answer;
}
