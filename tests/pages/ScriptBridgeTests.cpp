// The bridge between the page's engine and the browser's objects, with a
// recording object of the browser standing for the plug-in's: what the
// plug-in receives for each kind of page value, what the page receives back,
// and who holds which reference when.
#include "PageFunction.h"
#include "PageRuntime.h"
#include "ScriptBridge.h"
#include "Variants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using host::NumberMode;

// Drives values and references both ways between a Duktape page and objects behind the browser's
// function table. Each test calls Use first, which builds a fresh page and exposes the recording
// plug-in object as the global f. Run then executes script that calls f, and the arguments are
// read back from plugin.LastCall(), while PageSees covers the other direction by setting f's
// result and describing what the script got. Reference counts, HeldPageObjects and LiveBlocks show
// who still owns what after each step.
class ScriptBridgeTest : public ::testing::Test {
protected:
    // A new page whose global f is the page's view of the plug-in's object.
    void Use(NumberMode numbers) {
        // The bridge refers to the runtime, so the old one must go first. On a second Use,
        // replacing the runtime before this would leave the bridge tied to a destroyed page.
        bridge.reset();
        runtime.reset(new host::PageRuntime(output, nullptr));
        bridge.reset(new host::ScriptBridge(*runtime, browser, numbers));
        bridge->PushObject(plugin.Object());
        // This takes the value PushObject left on the stack, so the stack is balanced again and
        // the global keeps the object reachable.
        duk_put_global_string(runtime->Context(), "f");
    }

    // Runs page code; the test fails when it throws.
    void Run(const std::string& code) {
        duk_context* context = runtime->Context();
        // The evaluation leaves one value on the stack, the result or the error. ADD_FAILURE does
        // not return, so the pop below runs in both cases.
        if (duk_peval_string(context, code.c_str()) != 0)
            ADD_FAILURE() << code << ": " << duk_safe_to_string(context, -1);
        duk_pop(context);
    }

    // A value the page receives from the plug-in's call, as JSON-ish text.
    std::string PageSees(const host::NPVariant& result) {
        plugin.Returns(result);
        duk_context* context = runtime->Context();
        // The var makes r a global of the page, so a later Run can still use the last result. A
        // function's text is left out because its wording is the engine's own; such a result reads
        // "function " with the trailing space.
        if (duk_peval_string(context, "var r = f(); typeof r + ' ' + (typeof r === 'function' ? '' : String(r))") != 0)
            return std::string("throws ") + duk_safe_to_string(context, -1);
        // The copy is made before the pop, as the engine's pointer is good only while the string
        // stays reachable.
        std::string seen = duk_get_string(context, -1);
        duk_pop(context);
        return seen;
    }

    // Members are destroyed in reverse order: bridge, runtime, output, plugin, browser. The bridge
    // therefore still finds its page and the browser when it gives its references back, so keep
    // this order.
    host::Browser browser;
    host::PageFunction plugin{browser};
    host::PageOutput output{false};
    std::unique_ptr<host::PageRuntime> runtime;
    std::unique_ptr<host::ScriptBridge> bridge;
};

// The type and value the plug-in received, with a string's stated length
// and its zero bytes shown as \0.
std::string Received(const host::ValueCopy& value) {
    switch (value.type) {
    case host::NPVariantType_Void:
        return "Void";
    case host::NPVariantType_Null:
        return "Null";
    case host::NPVariantType_Bool:
        return "Bool " + host::Describe(value);
    case host::NPVariantType_Int32:
        return "Int32 " + host::Describe(value);
    case host::NPVariantType_Double:
        // Zero and minus zero compare equal, so only the sign bit tells them apart.
        return "Double " + (value.doubleValue == 0 && std::signbit(value.doubleValue) ? "-0" : host::Describe(value));
    case host::NPVariantType_String: {
        std::string shown;
        // The loop goes by the string's size and not to a terminator, so "a", zero, "b" is shown
        // whole as a\0b with length 3.
        for (char c : value.text)
            shown += c ? std::string(1, c) : std::string("\\0");
        return "String " + std::to_string(value.textLength) + " \"" + shown + "\"";
    }
    default:
        return "Object";
    }
}

struct ArgumentCase {
    const char* page;
    const char* asInt32WhenIntegral;
    const char* asDouble;
};

TEST_F(ScriptBridgeTest, PageValuesReachThePluginAsBrowsersPassThem) {
    // 2147483648 is one above the largest Int32 and minus zero has no integer form, so both stay
    // Double even when integral numbers become Int32. The accented letter takes two bytes of UTF-8
    // and the surrogate pair joins into one four-byte character, hence length 6.
    const ArgumentCase cases[] = {
        {"1", "Int32 1", "Double 1"},
        {"-7", "Int32 -7", "Double -7"},
        {"1.5", "Double 1.5", "Double 1.5"},
        {"-0", "Double -0", "Double -0"},
        {"2147483648", "Double 2147483648", "Double 2147483648"},
        {"true", "Bool true", "Bool true"},
        {"null", "Null", "Null"},
        {"undefined", "Void", "Void"},
        {"'1:2:5'", "String 5 \"1:2:5\"", "String 5 \"1:2:5\""},
        {"'\\u00e9\\ud83d\\ude00'", "String 6 \"\xC3\xA9\xF0\x9F\x98\x80\"", "String 6 \"\xC3\xA9\xF0\x9F\x98\x80\""},
        {"'a\\u0000b'", "String 3 \"a\\0b\"", "String 3 \"a\\0b\""},
        {"function () {}", "Object", "Object"},
    };
    for (NumberMode mode : {NumberMode::Int32WhenIntegral, NumberMode::AlwaysDouble}) {
        Use(mode);
        for (const ArgumentCase& c : cases) {
            SCOPED_TRACE(c.page);
            Run(std::string("f(") + c.page + ")");
            ASSERT_EQ(plugin.LastCall().arguments.size(), 1u);
            EXPECT_EQ(Received(plugin.LastCall().arguments[0]),
                      mode == NumberMode::Int32WhenIntegral ? c.asInt32WhenIntegral : c.asDouble);
        }
    }
}

TEST_F(ScriptBridgeTest, APageObjectIsOneObjectOfTheHostAndAPluginObjectComesBackAsItself) {
    Use(NumberMode::Int32WhenIntegral);
    // The same function passed twice must give one host object, f must come back as the plug-in's
    // own object without a wrapper, and the new {} must get an object of its own.
    Run("var g = function () {}; f(g, g, f, {})");
    const std::vector<host::ValueCopy>& arguments = plugin.LastCall().arguments;
    ASSERT_EQ(arguments.size(), 4u);
    for (const host::ValueCopy& argument : arguments)
        EXPECT_EQ(argument.type, host::NPVariantType_Object);
    EXPECT_EQ(arguments[0].object, arguments[1].object);
    EXPECT_EQ(arguments[2].object, plugin.Object());
    EXPECT_NE(arguments[3].object, arguments[0].object);
    // The call's references are given back with it: nothing holds the page's objects.
    EXPECT_TRUE(bridge->HeldPageObjects().empty());
    // One reference is the PageFunction's own and the other is kept for the page's global f.
    EXPECT_EQ(plugin.ReferenceCount(), 2u);
}

TEST_F(ScriptBridgeTest, APluginCallThatFailsThrowsTheBrowsersCatchableError) {
    Use(NumberMode::Int32WhenIntegral);
    plugin.Throws();
    // If f does not throw, caught stays undefined, fails the instanceof test and is thrown, so Run
    // reports that case too.
    Run("var caught;"
        "try { f(1); } catch (e) { caught = e; }"
        "if (!(caught instanceof Error) || caught.message !== 'Error calling method on NPObject!') throw caught;");
    EXPECT_EQ(plugin.CallCount(), 1u);
}

TEST_F(ScriptBridgeTest, ThePluginsResultsReachThePageAndAreGivenBack) {
    Use(NumberMode::Int32WhenIntegral);
    host::PageFunction other(browser);
    EXPECT_EQ(PageSees(host::Void()), "undefined undefined");
    EXPECT_EQ(PageSees(host::Null()), "object null");
    EXPECT_EQ(PageSees(host::Bool(false)), "boolean false");
    EXPECT_EQ(PageSees(host::Int(-3)), "number -3");
    EXPECT_EQ(PageSees(host::Double(2.5)), "number 2.5");
    EXPECT_EQ(PageSees(host::String("0:0:59")), "string 0:0:59");
    // The engine keeps the character as two surrogates, D83D and DE00, and encodes each in three
    // bytes, so four bytes go in and six are read back.
    EXPECT_EQ(PageSees(host::String("\xF0\x9F\x98\x80")), "string \xED\xA0\xBD\xED\xB8\x80");
    EXPECT_EQ(PageSees(host::Object(other.Object())), "function ");
    // r still holds the function from the last PageSees, so this calls the other plug-in object
    // through the page's view.
    Run("r(5)");
    EXPECT_EQ(other.CallCount(), 1u);
    EXPECT_EQ(browser.LiveBlocks(), 0u);
    Run("r = undefined");
    // With r cleared nothing in the page reaches the object. The forced collection makes sure its
    // reference is returned before the count is read.
    duk_gc(runtime->Context(), 0);
    EXPECT_EQ(other.ReferenceCount(), 1u);
}

TEST_F(ScriptBridgeTest, ThePluginCallsAPageFunctionSynchronouslyAndOwnsWhatItReturns) {
    Use(NumberMode::Int32WhenIntegral);
    // The plug-in keeps the callback, as AddEventListener does.
    plugin.OnCall([this](host::PageFunction& self) { browser.RetainObject(self.LastCall().arguments[0].object); });
    Run("var seen = [];"
        "f(function (n, text) { seen.push(n, text); f(); return text + '/' + n; })");
    host::NPObject* callback = plugin.LastCall().arguments[0].object;
    // The page function calls f() without arguments later, and the retaining handler would then
    // read the first element of an empty list.
    plugin.OnCall(nullptr);
    // The call's own reference is gone by now; the one left is what the handler retained.
    ASSERT_EQ(bridge->HeldPageObjects(), std::vector<uint32_t>{1});

    std::vector<host::NPVariant> args = {host::Int(3), host::String("1:2:5")};
    host::NPVariant result = host::Void();
    ASSERT_TRUE(browser.InvokeDefault(nullptr, callback, args.data(), 2, &result));
    EXPECT_TRUE(host::CopyOf(result).IsString("1:2:5/3"));
    // The returned string occupies one block of browser memory, which the caller owns until it
    // releases the variant.
    EXPECT_EQ(browser.LiveBlocks(), 1u);
    browser.ReleaseVariantValue(&result);
    EXPECT_EQ(browser.LiveBlocks(), 0u);
    Run("if (seen.join() !== '3,1:2:5') throw new Error(seen.join())");
    // The callback called the plug-in again from inside the plug-in's call.
    EXPECT_EQ(plugin.CallCount(), 2u);

    browser.ReleaseObject(callback);
    EXPECT_TRUE(bridge->HeldPageObjects().empty());
}

TEST_F(ScriptBridgeTest, ACallbackThatThrowsIsReportedAndItsCallFails) {
    Use(NumberMode::Int32WhenIntegral);
    plugin.OnCall([this](host::PageFunction& self) { browser.RetainObject(self.LastCall().arguments[0].object); });
    Run("f(function () { throw new Error('from the callback'); })");
    host::NPObject* callback = plugin.LastCall().arguments[0].object;
    host::NPVariant result = host::Void();
    // The script error does not travel to the caller as an exception: the call answers false and
    // the page counts the error as uncaught.
    EXPECT_FALSE(browser.InvokeDefault(nullptr, callback, nullptr, 0, &result));
    EXPECT_EQ(runtime->UncaughtErrors(), 1u);
    browser.ReleaseObject(callback);
}

TEST_F(ScriptBridgeTest, ClosingGivesBackThePagesReferencesAndCutsOffWhatThePluginStillHolds) {
    Use(NumberMode::Int32WhenIntegral);
    plugin.OnCall([this](host::PageFunction& self) { browser.RetainObject(self.LastCall().arguments[0].object); });
    Run("f(function () {})");
    host::NPObject* kept = plugin.LastCall().arguments[0].object;
    EXPECT_EQ(plugin.ReferenceCount(), 2u);
    bridge->Close();
    EXPECT_EQ(plugin.ReferenceCount(), 1u);
    // Close returns the page's reference to the plug-in's object, but the reference the plug-in
    // took on the page function remains the plug-in's to release.
    EXPECT_EQ(bridge->HeldPageObjects(), std::vector<uint32_t>{1});
    host::NPVariant result = host::Void();
    EXPECT_FALSE(browser.InvokeDefault(nullptr, kept, nullptr, 0, &result));
    browser.ReleaseObject(kept);
    EXPECT_TRUE(bridge->HeldPageObjects().empty());
    EXPECT_EQ(browser.Errors(), 0u);
}

// An object of the plug-in with one property, "level", whose writes it
// refuses; it counts the writes it is asked for.
unsigned levelWrites = 0;

bool HasLevel(host::NPObject*, host::NPIdentifier name) {
    // An identifier without text gives null here and so counts as a name the object does not have.
    const char* text = host::Browser::IdentifierText(name);
    return text && std::string(text) == "level";
}

bool RefuseWrite(host::NPObject*, host::NPIdentifier, const host::NPVariant*) {
    ++levelWrites;
    return false;
}

// The slots go by position: after the version and six empty callbacks come hasProperty, an empty
// getProperty and setProperty.
host::NPClass RefusingClass = {host::NP_CLASS_STRUCT_VERSION, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               HasLevel, nullptr, RefuseWrite, nullptr, nullptr, nullptr};

TEST_F(ScriptBridgeTest, WritesGoToThePluginsPropertiesAndOtherNamesStayThePagesOwn) {
    Use(NumberMode::Int32WhenIntegral);
    host::NPObject* object = browser.CreateObject(nullptr, &RefusingClass);
    bridge->PushObject(object);
    duk_put_global_string(runtime->Context(), "o");
    // The page's view holds its own reference from here on, so the one from CreateObject can be
    // given back.
    browser.ReleaseObject(object);
    levelWrites = 0;
    Run("var refused = ''; try { o.level = 1; } catch (e) { refused = e.message; }");
    // "mine" is not a name the object claims, so the value is stored on the page's side: reading
    // it twice yields the identical object, and the write counter stays at the single attempt on
    // "level".
    Run("o.mine = {n: 5}; var mine = o.mine.n, has = 'mine' in o, same = o.mine === o.mine;");
    EXPECT_EQ(levelWrites, 1u);
    duk_context* context = runtime->Context();
    ASSERT_EQ(duk_peval_string(context, "[refused, mine, has, same].join(' ')"), 0);
    EXPECT_STREQ(duk_get_string(context, -1), "Error setting property on NPObject! 5 true true");
    duk_pop(context);
}

}  // namespace
