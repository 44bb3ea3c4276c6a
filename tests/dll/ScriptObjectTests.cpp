// The plug-in's scriptable object as the page's engine reaches it through its
// NPClass: the members it has, the component operation each method reaches
// with which values, the refusals, and the memory and references involved.
#include "PluginFixture.h"

#include <cmath>
#include <limits>

namespace dlltests {
namespace {

using namespace host;

// The page's engine looks members up by these exact strings, so case and spelling are part of the
// interface. setProtolForWeb is the one that starts in lower case, although the component
// operation it reaches is written SetProtolForWeb.
const char* const MemberNames[] = {
    "AddEventListener",   "EnlargeAxes",      "SetSelectionByTime",  "MoveAxes",
    "AddRecordInfo",      "ClearAllAxesRecordInfo", "SetNetPlayTime", "ClearRecordInfo",
    "EnableBackUpTimeSelect", "SetShowType",  "SetAxesShowNumber",   "SetTimeCursorEnable",
    "SetSearchBeginTime", "AddRecordToSecAxes", "ShowSecAxes",       "SetUI",
    "SetAxesSectionParam", "setProtolForWeb",
};

// Each entry differs from a real member in a single way, such as case, a corrected spelling, a
// space at either end, a missing last letter or Axis for Axes. The empty name and toString, which
// an ordinary script object would have, must be unknown as well.
const char* const NearMisses[] = {
    "setui", "enlargeaxes", "SetProtolForWeb", "setProtocolForWeb", "addEventListener",
    "MoveAxes ", " MoveAxes", "MoveAxe", "", "ShowSecAxis", "toString", "AddRecordToSecAxis",
};

class ScriptObjectTest : public PluginTest {};

TEST_F(ScriptObjectTest, HasTheEighteenMethodsExactlyAsSpelledAndNoProperties) {
    ScriptObject& object = Embed().Script();
    for (const char* name : MemberNames) {
        EXPECT_TRUE(object.HasMethod(name)) << name;
        EXPECT_FALSE(object.HasProperty(name)) << name;
    }
    for (const char* name : NearMisses) {
        EXPECT_FALSE(object.HasMethod(name)) << '"' << name << '"';
        EXPECT_FALSE(object.HasProperty(name)) << '"' << name << '"';
    }
}

// The name used here is that of a real method, so the refusals come from the kind of access and
// not from an unknown name.
TEST_F(ScriptObjectTest, PropertyEnumerationAndConstructionAreRefused) {
    ScriptObject& object = Embed().Script();
    ScriptAnswer get = object.GetProperty("MoveAxes");
    EXPECT_FALSE(get.answer);
    // A refusal still leaves a defined value for the page: the result is bool false, not something
    // left over from before the call.
    EXPECT_TRUE(get.result.IsBool(false));
    EXPECT_FALSE(object.SetProperty("MoveAxes", Int(1)));
    EXPECT_FALSE(object.RemoveProperty("MoveAxes"));
    EXPECT_FALSE(object.Enumerate());
    ScriptAnswer constructed = object.Construct({String("OnOpenNetPlayByTime")});
    EXPECT_FALSE(constructed.answer);
    object.Invalidate();
    EXPECT_TRUE(object.HasMethod("MoveAxes")) << "invalidate changes nothing";
    // Three is the number of component calls that Embed() alone leaves behind. A change to what
    // set-up sends to the component changes this number too.
    EXPECT_EQ(ComponentCalls().size(), 3u) << "no component call beyond set-up";
}

// The argument is one that MoveAxes accepts, so the lower-case name is the sole reason for the
// refusal.
TEST_F(ScriptObjectTest, UnknownMethodAnswersFalseWithBoolFalse) {
    ScriptAnswer call = Embed().Script().Invoke("moveaxes", {Int(1)});
    EXPECT_FALSE(call.answer);
    EXPECT_TRUE(call.result.IsBool(false));
}

// One successful call of a method: what the component receives and what the
// page gets back. answerOf names the stand-in operation whose bool answer the
// method passes on; resultTrue marks the method that always gives true.
struct MethodCase {
    // The name as the page spells it, which can differ from the operation named in the
    // description: AddRecordToSecAxes arrives at the component as AddRecordInfo.
    const char* method;
    std::vector<NPVariant> args;
    // The recorded component call, compared as a whole string with the last entry of
    // ComponentDescriptions(), so argument order, quoting and converted numbers must match
    // exactly. It also names the case in test output.
    const char* description;
    // Null for a method whose result does not depend on the component; resultTrue then says which
    // constant the page gets.
    const char* answerOf;
    // Read only when answerOf is null.
    bool resultTrue;
};

// GoogleTest finds this overload by the argument's type and uses it to show the parameter; without
// it a failing case would be shown as raw bytes.
void PrintTo(const MethodCase& c, std::ostream* out) { *out << c.description; }

// Five bytes without a terminator, so it has to be passed with its sizeof. The component is
// expected to see just "ab", since the text ends at the first zero byte.
const char EmbeddedZero[] = {'a', 'b', '\0', 'c', 'd'};

// Arguments beyond those a method needs are ignored: SetUI takes its text and drops two numbers,
// and ClearAllAxesRecordInfo drops three values of different types.
std::vector<MethodCase> MethodCases() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Doubles lose their fraction towards zero, so 3.9 gives 3 and -5.7 gives -5. Beyond the int32
    // range the low 32 bits remain: 4294967298.5 is 2^32 + 2.5 and gives 2, while 2147483648 turns
    // into -2147483648. NaN gives 0, and so does 2^63, whose low 32 bits are zero.
    return {
        {"EnlargeAxes", {Int(2), Double(3.9)}, "EnlargeAxes(2, 3)", nullptr, false},
        {"SetSelectionByTime", {Int(1), Bool(true), Int(2)}, "SetSelectionByTime(1, true, 2)", nullptr, false},
        {"MoveAxes", {Double(3.7)}, "MoveAxes(3)", nullptr, false},
        {"MoveAxes", {Int(5)}, "MoveAxes(5)", nullptr, false},
        {"MoveAxes", {Double(5.7)}, "MoveAxes(5)", nullptr, false},
        {"MoveAxes", {Double(-5.7)}, "MoveAxes(-5)", nullptr, false},
        {"MoveAxes", {Double(4294967298.5)}, "MoveAxes(2)", nullptr, false},
        {"MoveAxes", {Double(2147483648.0)}, "MoveAxes(-2147483648)", nullptr, false},
        {"MoveAxes", {Double(nan)}, "MoveAxes(0)", nullptr, false},
        {"MoveAxes", {Double(std::ldexp(1.0, 63))}, "MoveAxes(0)", nullptr, false},
        {"AddRecordInfo", {Int(2), String("rec 1")}, "AddRecordInfo(2, \"rec 1\")", nullptr, false},
        {"ClearAllAxesRecordInfo", {}, "ClearAllAxesRecordInfo()", nullptr, false},
        {"ClearAllAxesRecordInfo", {Null(), String("x"), Bool(true)}, "ClearAllAxesRecordInfo()", nullptr, false},
        {"SetNetPlayTime", {String("2024-05-01 10:00:00"), Int(8)}, "SetNetPlayTime(\"2024-05-01 10:00:00\", 8)",
         nullptr, false},
        {"ClearRecordInfo", {Int(4)}, "ClearRecordInfo(4)", nullptr, false},
        {"EnableBackUpTimeSelect", {Int(1), Bool(false)}, "EnableBackUpTimeSelect(1, false)",
         "EnableBackUpTimeSelect", false},
        {"SetShowType", {Double(2.2)}, "SetShowType(2)", nullptr, false},
        {"SetAxesShowNumber", {Int(-4)}, "SetAxesShowNumber(-4)", nullptr, false},
        {"SetTimeCursorEnable", {Int(0), Bool(true)}, "SetTimeCursorEnable(0, true)", "SetTimeCursorEnable", false},
        {"SetSearchBeginTime", {String("10:00"), Bool(true)}, "SetSearchBeginTime(\"10:00\", true)",
         "SetSearchBeginTime", false},
        {"AddRecordToSecAxes", {String("sec")}, "AddRecordInfo(-1, \"sec\")", nullptr, false},
        {"ShowSecAxes", {Bool(false)}, "ShowSecAxes(false)", nullptr, true},
        {"SetUI", {String("<ui/>"), Int(1), Int(2)}, "SetUI(\"<ui/>\")", nullptr, false},
        {"SetUI", {String("")}, "SetUI(\"\")", nullptr, false},
        {"SetUI", {String(EmbeddedZero, sizeof EmbeddedZero)}, "SetUI(\"ab\")", nullptr, false},
        {"SetAxesSectionParam", {Bool(true), Int(3), Double(-4.5)}, "SetAxesSectionParam(true, 3, -4)",
         "SetAxesSectionParam", false},
        {"setProtolForWeb", {String("rtsp")}, "SetProtolForWeb(\"rtsp\")", "SetProtolForWeb", false},
    };
}

// Gives the number of browser allocations a call should make, as each string argument that a
// method takes is copied once. An empty string counts too.
size_t TextArguments(const std::vector<NPVariant>& args) {
    size_t count = 0;
    for (const NPVariant& arg : args)
        count += arg.type == NPVariantType_String;
    return count;
}

// Every TEST_P on this fixture runs once for each entry of MethodCases(), with GetParam() giving
// the entry.
class Method : public PluginTest, public ::testing::WithParamInterface<MethodCase> {
protected:
    // Calls the method once with the component answering `answer`; checks the
    // component call and the copies' memory, and gives the page's result.
    ValueCopy CallWithAnswer(ScriptObject& object, bool answer) {
        const MethodCase& c = GetParam();
        // The answer is set before the call because the method passes it on at once. Methods
        // without answerOf skip this and are expected to give the same result for both values of
        // answer.
        if (c.answerOf) {
            EXPECT_EQ(KelvoraStandIn_SetAnswer(c.answerOf, answer ? 1 : 0), 1);
        }
        // Set-up and an earlier CallWithAnswer on the same object have already recorded calls, so
        // the check is on growth by one and not on a total.
        size_t before = ComponentCalls().size();
        // Clears what embedding counted, so that the allocation checks below see this one call
        // alone.
        browser.ResetCallCounts();
        ScriptAnswer call = object.Invoke(c.method, c.args);
        EXPECT_TRUE(call.answer);
        std::vector<std::string> descriptions = ComponentDescriptions();
        EXPECT_EQ(descriptions.size(), before + 1) << "exactly one component call";
        // The helper returns a value, which rules out the ASSERT macros, and EXPECT lets the code
        // run on. This guard keeps back() from being used on an empty list or from comparing some
        // earlier call.
        if (descriptions.size() == before + 1) {
            EXPECT_EQ(descriptions.back(), c.description);
        }
        // ClearAllAxesRecordInfo reads no argument, so the string among its surplus arguments must
        // not be copied. The other cases pass strings only where the method takes them.
        size_t texts = c.method == std::string("ClearAllAxesRecordInfo") ? 0 : TextArguments(c.args);
        EXPECT_EQ(browser.CallCount(BrowserCall::MemAlloc), texts) << "one copy per text";
        // Matching counts alone could hide a block freed twice beside one never freed; the
        // LiveBlocks check covers that.
        EXPECT_EQ(browser.CallCount(BrowserCall::MemFree), texts);
        EXPECT_EQ(browser.LiveBlocks(), 0u) << "text copies freed after the call";
        return call.result;
    }
};

// The call is made with both component answers, since a method that always gave one constant could
// pass with a single answer.
TEST_P(Method, ReachesItsComponentOperationWithTheConvertedValues) {
    const MethodCase& c = GetParam();
    ScriptObject& object = Embed().Script();
    ValueCopy whenTrue = CallWithAnswer(object, true);
    ValueCopy whenFalse = CallWithAnswer(object, false);
    if (c.answerOf) {
        EXPECT_TRUE(whenTrue.IsBool(true)) << Describe(whenTrue);
        EXPECT_TRUE(whenFalse.IsBool(false)) << Describe(whenFalse);
    } else {
        // With no component answer to pass on, the result must be the same both times: true for
        // ShowSecAxes, false for the rest.
        EXPECT_TRUE(whenTrue.IsBool(c.resultTrue)) << Describe(whenTrue);
        EXPECT_TRUE(whenFalse.IsBool(c.resultTrue)) << Describe(whenFalse);
    }
}

TEST_P(Method, AnswersFalseWithoutComponentBeforeTheWindowAndAllocatesNothing) {
    // NewEmbedding() without SetWindow() leaves the plug-in without a component. The arguments are
    // the good ones from MethodCases(), so the missing component is what causes the refusal.
    embedding = NewEmbedding();
    browser.ResetCallCounts();
    ScriptAnswer call = embedding->Script().Invoke(GetParam().method, GetParam().args);
    EXPECT_FALSE(call.answer);
    EXPECT_TRUE(call.result.IsBool(false));
    // The record is completely empty here, as even the calls that set-up makes have not happened
    // yet.
    EXPECT_TRUE(ComponentCalls().empty());
    EXPECT_EQ(browser.CallCount(BrowserCall::MemAlloc), 0u);
}

INSTANTIATE_TEST_SUITE_P(ScriptObject, Method, ::testing::ValuesIn(MethodCases()));

// A real method with arguments it must turn down, because there are too few of them or one has the
// wrong type.
struct RefusedCase {
    const char* method;
    std::vector<NPVariant> args;
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.method << '(';
    for (const NPVariant& arg : c.args)
        *out << Describe(arg) << ' ';
    *out << ')';
}

// Types are not converted into each other: the text "5" is no number, the number 1 is no bool, and
// a bool is no number. Numbers are the exception among themselves, as MethodCases() shows Int and
// Double both accepted. Order counts as well, so AddRecordInfo refuses a text followed by a
// number.
std::vector<RefusedCase> RefusedCases() {
    return {
        {"MoveAxes", {}},
        {"MoveAxes", {String("5")}},
        {"MoveAxes", {Bool(true)}},
        {"MoveAxes", {Null()}},
        {"MoveAxes", {Void()}},
        {"EnlargeAxes", {Int(1)}},
        {"EnlargeAxes", {Int(1), Bool(true)}},
        {"SetSelectionByTime", {Int(1), Bool(true)}},
        {"SetSelectionByTime", {String("1"), Bool(true), Int(2)}},
        {"SetSelectionByTime", {Int(1), Int(1), Int(2)}},
        {"SetSelectionByTime", {Int(1), Bool(true), Null()}},
        {"AddRecordInfo", {String("rec"), Int(2)}},
        {"AddRecordInfo", {Int(2)}},
        {"SetNetPlayTime", {String("a"), String("b")}},
        {"ClearRecordInfo", {Bool(false)}},
        {"EnableBackUpTimeSelect", {Int(1), Int(1)}},
        {"SetShowType", {}},
        {"SetAxesShowNumber", {String("1")}},
        {"SetTimeCursorEnable", {Bool(true), Bool(true)}},
        {"SetSearchBeginTime", {String("t"), Int(1)}},
        {"AddRecordToSecAxes", {Int(1)}},
        {"ShowSecAxes", {Int(1)}},
        {"ShowSecAxes", {}},
        {"SetUI", {Null()}},
        {"SetUI", {Double(1.5)}},
        {"SetAxesSectionParam", {Int(1), Int(2), Int(3)}},
        {"SetAxesSectionParam", {Bool(true), Int(2)}},
        {"setProtolForWeb", {}},
        {"setProtolForWeb", {Bool(true)}},
    };
}

class RefusedCall : public PluginTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedCall, AnswersFalseWithBoolFalseAndCallsNothing) {
    ScriptObject& object = Embed().Script();
    // Taken after Embed(), so the calls of set-up are part of the base value.
    size_t before = ComponentCalls().size();
    browser.ResetCallCounts();
    ScriptAnswer call = object.Invoke(GetParam().method, GetParam().args);
    EXPECT_FALSE(call.answer);
    EXPECT_TRUE(call.result.IsBool(false));
    EXPECT_EQ(ComponentCalls().size(), before);
    // Some cases have a good text followed by a bad argument, such as SetSearchBeginTime with "t"
    // and 1. No allocation means that the types are checked before a text is copied.
    EXPECT_EQ(browser.CallCount(BrowserCall::MemAlloc), 0u);
}

INSTANTIATE_TEST_SUITE_P(ScriptObject, RefusedCall, ::testing::ValuesIn(RefusedCases()));

// Every member that copies a text, with good arguments around that text.
struct TextCase {
    const char* method;
    // A function and not a ready list, because the text differs between tests and the callback
    // exists only once a test has its browser. AddEventListener is the one case that uses the
    // callback.
    std::function<std::vector<NPVariant>(const NPVariant& text, PageFunction& callback)> args;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.method; }

std::vector<TextCase> TextCases() {
    return {
        {"AddRecordInfo", [](const NPVariant& t, PageFunction&) { return std::vector<NPVariant>{Int(1), t}; }},
        {"SetNetPlayTime", [](const NPVariant& t, PageFunction&) { return std::vector<NPVariant>{t, Int(1)}; }},
        {"SetSearchBeginTime", [](const NPVariant& t, PageFunction&) { return std::vector<NPVariant>{t, Bool(true)}; }},
        {"AddRecordToSecAxes", [](const NPVariant& t, PageFunction&) { return std::vector<NPVariant>{t}; }},
        {"SetUI", [](const NPVariant& t, PageFunction&) { return std::vector<NPVariant>{t}; }},
        {"setProtolForWeb", [](const NPVariant& t, PageFunction&) { return std::vector<NPVariant>{t}; }},
        {"AddEventListener",
         [](const NPVariant& t, PageFunction& f) { return std::vector<NPVariant>{t, f.AsArgument()}; }},
    };
}

class TextArgument : public PluginTest, public ::testing::WithParamInterface<TextCase> {
protected:
    // Embeds the plug-in itself, so a browser setting made before this call is in force during
    // set-up too. Set-up therefore has to succeed while MemAlloc fails, and must not allocate
    // where a caller expects a count of zero.
    void ExpectRefused(const NPVariant& text) {
        PageFunction callback(browser);
        ScriptObject& object = Embed().Script();
        size_t before = ComponentCalls().size();
        ScriptAnswer call = object.Invoke(GetParam().method, GetParam().args(text, callback));
        EXPECT_FALSE(call.answer);
        EXPECT_TRUE(call.result.IsBool(false));
        EXPECT_EQ(ComponentCalls().size(), before) << "no component call";
        // The function starts with one reference, its own. A second one would mean that the
        // listener was stored although its name could not be copied.
        EXPECT_EQ(callback.ReferenceCount(), 1u) << "no reference taken";
        EXPECT_EQ(browser.LiveBlocks(), 0u);
    }
};

TEST_P(TextArgument, WithoutMemoryForTheCopyIsRefused) {
    browser.FailAllMemAllocs(true);
    ExpectRefused(String("OnOpenNetPlayByTime"));
    // Put back before the fixture tears the embedding down.
    browser.FailAllMemAllocs(false);
}

// Room for a terminator makes the size 4294967295 + 1, which is 0 in 32 bits, so an unchecked
// request would get a tiny block for a huge copy. The literal holds 19 characters, and the claimed
// length must not be used to read past it.
TEST_P(TextArgument, WithLength4294967295IsRefusedWithoutAllocating) {
    browser.ResetCallCounts();
    ExpectRefused(String("OnOpenNetPlayByTime", 4294967295u));
    EXPECT_EQ(browser.CallCount(BrowserCall::MemAlloc), 0u);
}

INSTANTIATE_TEST_SUITE_P(ScriptObject, TextArgument, ::testing::ValuesIn(TextCases()));

class Listener : public PluginTest {};

// A count of 2 is the test's own reference plus the one the plug-in holds. Registering g under the
// same name must retain g and release f, which takes f from 2 back to 1.
TEST_F(Listener, RegistrationRetainsOnceAndAReplacementReleasesTheFormer) {
    PageFunction f(browser), g(browser);
    ScriptObject& object = Embed().Script();
    ScriptAnswer call = object.Invoke("AddEventListener", {String("OnOpenNetPlayByTime"), f.AsArgument()});
    EXPECT_TRUE(call.answer);
    EXPECT_TRUE(call.result.IsBool(false)) << "AddEventListener writes no result";
    EXPECT_EQ(f.ReferenceCount(), 2u);
    EXPECT_TRUE(object.Invoke("AddEventListener", {String("OnOpenNetPlayByTime"), f.AsArgument()}).answer);
    // Without this, a page that registers the same function repeatedly would add a reference each
    // time, and a single release at the end could not free it.
    EXPECT_EQ(f.ReferenceCount(), 2u) << "the same object again is still held once";
    EXPECT_TRUE(object.Invoke("AddEventListener", {String("OnOpenNetPlayByTime"), g.AsArgument()}).answer);
    EXPECT_EQ(f.ReferenceCount(), 1u);
    EXPECT_EQ(g.ReferenceCount(), 2u);
    // The message goes to the function registered last: g is called once and the replaced f not at
    // all. The returned 1 contrasts with the 0 that comes back when nothing is registered.
    EXPECT_EQ(KelvoraStandIn_SendMessage(nullptr, WM_OPENNETPLAYBYTIME, 1, 1), 1);
    EXPECT_EQ(f.CallCount(), 0u);
    EXPECT_EQ(g.CallCount(), 1u);
    EXPECT_EQ(browser.LiveBlocks(), 0u) << "the name copy is freed";
}

// The call answers true, so the page sees no error, but the count stays at 1 because the function
// is not stored. Names must match in case and length, which is why a trailing space is enough to
// miss.
TEST_F(Listener, NamesOutsideTheListAreAcceptedAndIgnored) {
    PageFunction f(browser);
    ScriptObject& object = Embed().Script();
    for (const char* name : {"onopennetplaybytime", "OnOpenNetPlayByTime ", "NoSuchEvent", ""}) {
        EXPECT_TRUE(object.Invoke("AddEventListener", {String(name), f.AsArgument()}).answer) << name;
        EXPECT_EQ(f.ReferenceCount(), 1u) << name;
    }
    EXPECT_EQ(KelvoraStandIn_SendMessage(nullptr, WM_OPENNETPLAYBYTIME, 1, 1), 0) << "nothing registered";
    EXPECT_EQ(browser.LiveBlocks(), 0u);
}

// Seven bytes go in, and the name in force is the four before the zero. An unknown name would
// leave the count at 1, so a count of 2 shows that the name was recognised.
TEST_F(Listener, NameEndsAtItsFirstZeroByte) {
    PageFunction f(browser);
    const char talk[] = {'T', 'a', 'l', 'k', '\0', 'x', 'y'};
    EXPECT_TRUE(Embed().Script().Invoke("AddEventListener", {String(talk, sizeof talk), f.AsArgument()}).answer);
    EXPECT_EQ(f.ReferenceCount(), 2u) << "held under Talk";
}

TEST_F(Listener, WrongArgumentsAreRefusedWithoutReferences) {
    PageFunction f(browser);
    ScriptObject& object = Embed().Script();
    // The same function and object serve all the cases, so a reference leaked by one of them would
    // also show in those after it. The swapped pair shows that the arguments are not sorted by
    // type.
    const std::vector<std::vector<NPVariant>> cases = {
        {String("OnOpenNetPlayByTime")},
        {String("OnOpenNetPlayByTime"), Null()},
        {String("OnOpenNetPlayByTime"), Void()},
        {String("OnOpenNetPlayByTime"), Int(3)},
        {f.AsArgument(), String("OnOpenNetPlayByTime")},
        {},
    };
    for (const std::vector<NPVariant>& args : cases) {
        ScriptAnswer call = object.Invoke("AddEventListener", args);
        EXPECT_FALSE(call.answer);
        EXPECT_TRUE(call.result.IsBool(false));
        EXPECT_EQ(f.ReferenceCount(), 1u);
    }
    EXPECT_EQ(browser.LiveBlocks(), 0u);
}

// InvokeDefault is what the engine uses when the page calls the object as a function. It takes the
// same two arguments and follows the same rules, including the refusal when the callback is
// missing.
TEST_F(Listener, CallingTheObjectItselfRegistersAsAddEventListenerDoes) {
    PageFunction f(browser);
    ScriptObject& object = Embed().Script();
    ScriptAnswer call = object.InvokeDefault({String("BackUpBeginTimeChanged"), f.AsArgument()});
    EXPECT_TRUE(call.answer);
    EXPECT_TRUE(call.result.IsBool(false));
    EXPECT_EQ(f.ReferenceCount(), 2u);
    EXPECT_EQ(KelvoraStandIn_SendMessage(nullptr, WM_BACKUPBEGINTIMECHANGED, 4, 5), 1);
    ASSERT_EQ(f.CallCount(), 1u);
    EXPECT_FALSE(object.InvokeDefault({String("BackUpBeginTimeChanged")}).answer);
}

TEST_F(Listener, WorksBeforeTheWindowAndEveryStoredCallbackIsReleasedAtDestroy) {
    PageFunction f(browser), g(browser);
    // Listeners are stored before a component exists and must still be in place once SetWindow()
    // has created it.
    embedding = NewEmbedding();
    ScriptObject& object = embedding->Script();
    EXPECT_TRUE(object.Invoke("AddEventListener", {String("OnHoldingMouseByTime"), f.AsArgument()}).answer);
    EXPECT_TRUE(object.Invoke("AddEventListener", {String("Talk"), f.AsArgument()}).answer);
    EXPECT_TRUE(object.Invoke("AddEventListener", {String("StateChanged"), g.AsArgument()}).answer);
    // f is registered under two names, so it has its own reference plus two, which makes 3.
    EXPECT_EQ(f.ReferenceCount(), 3u) << "one reference per name";
    EXPECT_EQ(g.ReferenceCount(), 2u);
    EXPECT_EQ(embedding->SetWindow(), NPERR_NO_ERROR);
    EXPECT_EQ(KelvoraStandIn_SendHoldingMouse(nullptr, 1, 2, 3), 1);
    EXPECT_EQ(f.CallCount(), 1u);
    // Reset just before Destroy(), so that the releases counted below are those of the teardown
    // alone.
    browser.ResetCallCounts();
    EXPECT_EQ(embedding->Destroy(), NPERR_NO_ERROR);
    EXPECT_EQ(f.ReferenceCount(), 1u);
    EXPECT_EQ(g.ReferenceCount(), 1u);
    EXPECT_EQ(browser.CallCount(BrowserCall::ReleaseObject), 3u + 1u) << "three callbacks and the scriptable object";
}

}  // namespace
}  // namespace dlltests
