// Every function the DLL hands out, called as a browser built by another
// compiler calls it: through the checking thunk, with the stack aligned to 4
// bytes only and sentinels in the registers the callee must keep. Each call
// must take off the stack exactly what its convention says (nothing for the
// cdecl NPP functions and class callbacks, all the arguments for the stdcall
// exports and window procedure) and give back EBX, ESI, EDI and EBP.
#include "ConventionCheck.h"
#include "PluginFixture.h"

#include <algorithm>
#include <functional>

namespace dlltests {
namespace {

using namespace host;

// What is wrong with one call, "" when it kept its convention.
template <typename R, typename... P, typename... A>
std::string Cdecl(const char* name, R (*function)(P...), A... args) {
    // P comes from the function's signature and A from the arguments as written. The cast turns
    // literals such as 0 and nullptr into the declared parameter types, so the callee gets what
    // its signature promises.
    ThunkCall call = convention::Through<R, P...>(reinterpret_cast<const void*>(function), static_cast<P>(args)...);
    // Under cdecl the caller removes the arguments, so the callee must take 0 bytes off the stack.
    return ConventionFault(name, call, 0);
}

// The same check for stdcall, where the callee removes its own arguments. It returns an empty
// string when the convention was kept.
template <typename R, typename... P, typename... A>
std::string Stdcall(const char* name, R(__stdcall* function)(P...), A... args) {
    ThunkCall call = convention::Through<R, P...>(reinterpret_cast<const void*>(function), static_cast<P>(args)...);
    // Counts one 4-byte stack slot per parameter, so the window procedure's four give 16 and
    // NP_Shutdown's none give 0. A parameter wider than 4 bytes, such as a double, would make this
    // sum too small.
    return ConventionFault(name, call, static_cast<int32_t>(4 * sizeof...(P)));
}

// A label for the failure message and a call that is made later; the call returns the fault it
// found, or an empty string.
struct ConventionCase {
    std::string what;
    std::function<std::string()> call;
};

// Runs the cases in list order, which the lists depend on: NPP_New has to come before the
// functions that use its instance. A fault is reported without stopping the cases after it.
void ExpectKept(const std::vector<ConventionCase>& cases) {
    for (const ConventionCase& c : cases)
        EXPECT_EQ(c.call(), "") << c.what;
}

// An array rather than a literal, because NPAPI takes the MIME type as a non-const char*. At
// namespace scope it also outlives NppCases, whose closures use it after that function has
// returned.
char mime[] = "application/grid-plugin-version-1.0.0.1";

class CallingConvention : public PluginTest {
protected:
    // Goes through the browser because NPAPI gives one identifier per string, so the plug-in can
    // recognise a name by comparing identifiers.
    NPIdentifier Id(const char* name) { return browser.GetStringIdentifier(name); }
};

TEST_F(CallingConvention, ExportsPopExactlyTheirArguments) {
    // The raw export addresses are fetched here because the thunk needs the function itself, not a
    // wrapper that would make the call its own way.
    HMODULE module = static_cast<HMODULE>(Plugin().Handle());
    auto getEntryPoints = reinterpret_cast<NP_GetEntryPointsFunc>(reinterpret_cast<void*>(GetProcAddress(module, "NP_GetEntryPoints")));
    auto initialize = reinterpret_cast<NP_InitializeFunc>(reinterpret_cast<void*>(GetProcAddress(module, "NP_Initialize")));
    auto shutdown = reinterpret_cast<NP_ShutdownFunc>(reinterpret_cast<void*>(GetProcAddress(module, "NP_Shutdown")));
    ASSERT_TRUE(getEntryPoints && initialize && shutdown);
    NPPluginFuncs table = {};
    // NP_GetEntryPoints judges the table by this field and refuses one below 60 bytes, so it must
    // be set for the first case to take the successful path.
    table.size = sizeof table;
    NPNetscapeFuncs* functions = browser.Functions();
    // The refused calls take the early exits, which must clean the stack just as the full path
    // does. NP_Initialize comes after NP_Shutdown so that the sequence ends with the browser's
    // table handed over again.
    ExpectKept({
        {"NP_GetEntryPoints", [&] { return Stdcall("NP_GetEntryPoints", getEntryPoints, &table); }},
        {"NP_GetEntryPoints refused", [&] { return Stdcall("NP_GetEntryPoints", getEntryPoints, nullptr); }},
        {"NP_Initialize refused", [&] { return Stdcall("NP_Initialize", initialize, nullptr); }},
        {"NP_Shutdown", [&] { return Stdcall("NP_Shutdown", shutdown); }},
        {"NP_Initialize", [&] { return Stdcall("NP_Initialize", initialize, functions); }},
    });
}

// The thirteen NPP functions in the order of a browser's use, on an instance
// of the test's own from NPP_New to NPP_Destroy, then each with no instance.
std::vector<ConventionCase> NppCases(NPP npp, HWND window) {
    // The closures run after this function has returned. They copy npp and window but refer to the
    // function table, which must therefore outlive them.
    const NPPluginFuncs& f = Plugin().Functions();
    return {
        {"NPP_New", [=, &f] { return Cdecl("NPP_New", f.newp, mime, npp, NP_EMBED, 0, nullptr, nullptr, nullptr); }},
        {"NPP_SetWindow", [=, &f] {
             // Zeroed first so that the fields not set here hold no stray values.
             NPWindow record = {};
             record.window = window;
             record.width = 480;
             record.height = 120;
             record.type = NPWindowTypeWindow;
             return Cdecl("NPP_SetWindow", f.setwindow, npp, &record);
         }},
        {"NPP_GetValue", [=, &f] {
             // Starts as null so that the check below can tell whether the call delivered an
             // object, which it does not without an instance.
             NPObject* object = nullptr;
             std::string fault = Cdecl("NPP_GetValue", f.getvalue, npp, NPPVpluginScriptableNPObject, &object);
             // NPP_GetValue hands over a reference with the object; without this release it would
             // stay alive after the instance is destroyed.
             if (object)
                 Browser::Current()->ReleaseObject(object);
             return fault;
         }},
        {"NPP_SetValue", [=, &f] { return Cdecl("NPP_SetValue", f.setvalue, npp, NPNVWindowNPObject, nullptr); }},
        {"NPP_NewStream", [=, &f] {
             uint16_t type = 0;
             return Cdecl("NPP_NewStream", f.newstream, npp, mime, nullptr, 0, &type);
         }},
        {"NPP_WriteReady", [=, &f] { return Cdecl("NPP_WriteReady", f.writeready, npp, nullptr); }},
        {"NPP_Write", [=, &f] {
             // Eight bytes, matching the length passed to the call.
             char data[8] = {};
             return Cdecl("NPP_Write", f.write, npp, nullptr, 0, 8, data);
         }},
        {"NPP_DestroyStream", [=, &f] { return Cdecl("NPP_DestroyStream", f.destroystream, npp, nullptr, 0); }},
        {"NPP_StreamAsFile", [=, &f] { return Cdecl("NPP_StreamAsFile", f.asfile, npp, nullptr, "file"); }},
        {"NPP_Print", [=, &f] { return Cdecl("NPP_Print", f.print, npp, nullptr); }},
        {"NPP_HandleEvent", [=, &f] {
             int event = 0;
             return Cdecl("NPP_HandleEvent", f.event, npp, &event);
         }},
        {"NPP_URLNotify", [=, &f] { return Cdecl("NPP_URLNotify", f.urlnotify, npp, "http://page/", 0, nullptr); }},
        {"NPP_Destroy", [=, &f] { return Cdecl("NPP_Destroy", f.destroy, npp, nullptr); }},
    };
}

TEST_F(CallingConvention, NppFunctionsPopNothingOnALiveInstanceAndWithoutOne) {
    HostWindow window;
    // pdata starts null and NPP_New, the first case, fills it. The variable must live until
    // NPP_Destroy, the last case, has run.
    NPP_t live = {nullptr, nullptr};
    ExpectKept(NppCases(&live, window.Handle()));
    // The list includes both NPP_SetWindow and NPP_Destroy, so zero means that a component
    // obtained on the way was given back.
    EXPECT_EQ(KelvoraStandIn_LiveComponents(), 0);
    // The same list with a null instance takes the refusing path of each function, and those early
    // returns must keep the convention too.
    for (ConventionCase& c : NppCases(nullptr, window.Handle()))
        EXPECT_EQ(c.call(), "") << c.what << " with no instance";
}

// Calls the class callbacks straight from the object's class table, with good and refused input,
// so that both the working and the early return paths pass through the thunk.
TEST_F(CallingConvention, ClassCallbacksPopNothingForMembersNonMembersAndRefusedArguments) {
    NPObject* object = Embed().Script().Get();
    ASSERT_NE(object, nullptr);
    // The callbacks are reached through the object, as a browser reaches them, since the DLL does
    // not export them.
    NPClass* c = object->_class;
    PageFunction callback(browser);
    NPVariant number = Int(3);
    // A string that looks like a number, used to make MoveAxes refuse its argument by kind.
    NPVariant text = String("5");
    NPVariant event = String("OnOpenNetPlayByTime");
    // A complete event and callback pair. The same array passed with a count of 1 serves as the
    // case with too few arguments.
    NPVariant listener[] = {event, callback.AsArgument()};
    NPVariant result = Void();
    NPIdentifier* identifiers = nullptr;
    uint32_t count = 0;
    NPP npp = embedding->Npp();
    ExpectKept({
        {"allocate, invalidate, deallocate", [&] {
             // Called directly rather than through the browser, so the test must do the browser's
             // share of creating an object itself.
             ThunkCall made = convention::Through<NPObject*>(reinterpret_cast<const void*>(c->allocate), npp, c);
             NPObject* other = convention::ResultOf<NPObject*>(made.eax);
             // The returned text is not empty, so ExpectKept reports it as a failure of this case
             // and the null pointer is not used.
             if (!other)
                 return std::string("allocate made no object");
             // In NPAPI the browser fills in the class and the reference count after allocate
             // returns, so both are set by hand here.
             other->_class = c;
             other->referenceCount = 1;
             return ConventionFault("allocate", made, 0) + Cdecl("invalidate", c->invalidate, other) +
                    Cdecl("deallocate", c->deallocate, other);
         }},
        {"hasMethod of a member", [&] { return Cdecl("hasMethod", c->hasMethod, object, Id("MoveAxes")); }},
        {"hasMethod of none", [&] { return Cdecl("hasMethod", c->hasMethod, object, Id("NoSuchMember")); }},
        {"invoke of a member",
         [&] { return Cdecl("invoke", c->invoke, object, Id("MoveAxes"), &number, 1, &result); }},
        {"invoke of none", [&] { return Cdecl("invoke", c->invoke, object, Id("NoSuchMember"), &number, 1, &result); }},
        {"invoke with an argument of the wrong kind",
         [&] { return Cdecl("invoke", c->invoke, object, Id("MoveAxes"), &text, 1, &result); }},
        {"invoke with too few arguments",
         [&] { return Cdecl("invoke", c->invoke, object, Id("MoveAxes"), nullptr, 0, &result); }},
        {"invokeDefault", [&] { return Cdecl("invokeDefault", c->invokeDefault, object, listener, 2, &result); }},
        {"invokeDefault with too few arguments",
         [&] { return Cdecl("invokeDefault", c->invokeDefault, object, listener, 1, &result); }},
        {"hasProperty of a member", [&] { return Cdecl("hasProperty", c->hasProperty, object, Id("MoveAxes")); }},
        {"hasProperty of none", [&] { return Cdecl("hasProperty", c->hasProperty, object, Id("NoSuchMember")); }},
        {"getProperty of a member",
         [&] { return Cdecl("getProperty", c->getProperty, object, Id("MoveAxes"), &result); }},
        {"getProperty of none",
         [&] { return Cdecl("getProperty", c->getProperty, object, Id("NoSuchMember"), &result); }},
        {"setProperty of a member",
         [&] { return Cdecl("setProperty", c->setProperty, object, Id("MoveAxes"), &number); }},
        {"setProperty of none",
         [&] { return Cdecl("setProperty", c->setProperty, object, Id("NoSuchMember"), &number); }},
        {"removeProperty of a member",
         [&] { return Cdecl("removeProperty", c->removeProperty, object, Id("MoveAxes")); }},
        {"removeProperty of none",
         [&] { return Cdecl("removeProperty", c->removeProperty, object, Id("NoSuchMember")); }},
        {"enumerate", [&] { return Cdecl("enumerate", c->enumerate, object, &identifiers, &count); }},
        {"construct", [&] { return Cdecl("construct", c->construct, object, &number, 1, &result); }},
        {"construct without arguments",
         [&] { return Cdecl("construct", c->construct, object, nullptr, 0, &result); }},
    });
    // Was null before the enumerate case and must still be null after it.
    EXPECT_EQ(identifiers, nullptr) << "the object lists no members";
    std::vector<std::string> operations = ComponentOperations();
    // MoveAxes is invoked three times above: with a number, with a string and with no argument.
    // The count of 1 shows that the two refused calls stopped before the component, and that the
    // property callbacks and construct did not call it either.
    EXPECT_EQ(std::count(operations.begin(), operations.end(), "MoveAxes"), 1) << "only the good call reached it";
}

TEST_F(CallingConvention, WindowProcedurePopsItsSixteenBytesForEveryKindOfMessage) {
    Embedding& embedded = Embed();
    PageFunction callback(browser);
    // One callback listens to all four events, so its call count can be checked against the number
    // of component messages sent below.
    for (const char* event : {"OnOpenNetPlayByTime", "BackUpBeginTimeChanged", "BackUpEndTimeChanged",
                              "OnHoldingMouseByTime"})
        ASSERT_TRUE(embedded.Script().Invoke("AddEventListener", {String(event), callback.AsArgument()}).answer);
    // Embed has already set the window, so the procedure installed now is the one the plug-in put
    // there.
    HWND window = embedded.Window().Handle();
    auto procedure = reinterpret_cast<LRESULT(__stdcall*)(HWND, UINT, WPARAM, LPARAM)>(
        GetWindowLongA(window, GWL_WNDPROC));
    // If this were still the window's own procedure, the cases below would test the host instead
    // of the plug-in.
    ASSERT_NE(reinterpret_cast<void*>(procedure), reinterpret_cast<void*>(embedded.Window().OwnProcedure()));
    // Passed by address in lParam of the last message. The procedure is called directly, so the
    // array is still alive while it is read.
    int32_t holding[2] = {212, 48};
    // Covers a message the plug-in handles itself, one it passes on and the four component
    // messages, as each may return by a different path. Negative lParam values are included as
    // well.
    const struct {
        const char* what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } messages[] = {
        {"WM_SIZE", WM_SIZE, 0, MAKELPARAM(480, 120)},
        {"a message it passes on", WM_USER + 1, 0, 0},
        {"WM_OPENNETPLAYBYTIME", WM_OPENNETPLAYBYTIME, 3725, -1},
        {"WM_BACKUPBEGINTIMECHANGED", WM_BACKUPBEGINTIMECHANGED, 7, -3},
        {"WM_BACKUPENDTIMECHANGED", WM_BACKUPENDTIMECHANGED, 86399, 120},
        {"WM_HOLDINGMOUSEBYTIME", WM_HOLDINGMOUSEBYTIME, 59, reinterpret_cast<LPARAM>(holding)},
    };
    for (const auto& m : messages)
        EXPECT_EQ(Stdcall("PluginWindowProc", procedure, window, m.message, m.wParam, m.lParam), "") << m.what;
    // Six messages were sent. WM_SIZE and WM_USER + 1 raise no page event, which leaves one call
    // for each of the other four.
    EXPECT_EQ(callback.CallCount(), 4u) << "each component message reached the page";
}

}  // namespace
}  // namespace dlltests
