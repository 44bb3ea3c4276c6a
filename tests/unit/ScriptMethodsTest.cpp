// The script methods as the page calls them: what reaches the component and
// what the page gets back.
#include <cmath>
#include <limits>

#include "PluginHarness.h"
#include "script/MemberTable.h"

using host::Bool;
using host::Double;
using host::Int;
using host::Null;
using host::String;
using host::Void;

namespace {

// One accepted call: what the page passes and the exact log entry it must produce.
struct MethodCase {
    const char* method;
    std::vector<host::NPVariant> args;
    const char* componentCall;
    bool resultIsAnswer;  // the page sees the component's bool answer
};

class ScriptMethods : public PluginHarness {
protected:
    // Init itself logs three calls. They are cleared so that the log holds only what the script
    // method under test causes.
    void SetUp() override {
        ASSERT_TRUE(InitOnWindow());
        components.calls.clear();
    }

    // Does the same as the harness's Invoke but takes a vector, because the arguments come from
    // tables and an initializer_list cannot be made from one at run time.
    MemberAnswer Call(const char* method, const std::vector<host::NPVariant>& args) {
        ::NPObject* target = Object();
        ::NPVariant result = {};
        const bool answer = target->_class->invoke(target, browser.GetStringIdentifier(method),
                                                   PluginSide(args.data()), static_cast<uint32_t>(args.size()), &result);
        return {answer, ResultCopy(result)};
    }
};

// The rows also pin down conversions and renamings: -3.9 arrives as -3 and 20.5 as 20,
// AddRecordToSecAxes becomes AddRecordInfo with -1 as its first value, and SetUI takes three
// arguments but passes on only the text.
const std::vector<MethodCase>& AcceptedCalls() {
    static const std::vector<MethodCase> cases = {
        {"EnlargeAxes", {Int(2), Double(-3.9)}, "EnlargeAxes(2, -3)", false},
        {"SetSelectionByTime", {Int(10), Bool(true), Double(20.5)}, "SetSelectionByTime(10, true, 20)", false},
        {"MoveAxes", {Double(3.7)}, "MoveAxes(3)", false},
        {"AddRecordInfo", {Int(2), String("rec")}, "AddRecordInfo(2, \"rec\")", false},
        {"ClearAllAxesRecordInfo", {}, "ClearAllAxesRecordInfo()", false},
        {"SetNetPlayTime", {String("12:00:00"), Int(7)}, "SetNetPlayTime(\"12:00:00\", 7)", false},
        {"ClearRecordInfo", {Int(4)}, "ClearRecordInfo(4)", false},
        {"EnableBackUpTimeSelect", {Int(1), Bool(false)}, "EnableBackUpTimeSelect(1, false)", true},
        {"SetShowType", {Int(2)}, "SetShowType(2)", false},
        {"SetAxesShowNumber", {Int(6)}, "SetAxesShowNumber(6)", false},
        {"SetTimeCursorEnable", {Int(0), Bool(true)}, "SetTimeCursorEnable(0, true)", true},
        {"SetSearchBeginTime", {String("2026-12-22"), Bool(true)}, "SetSearchBeginTime(\"2026-12-22\", true)", true},
        {"AddRecordToSecAxes", {String("rec")}, "AddRecordInfo(-1, \"rec\")", false},
        {"ShowSecAxes", {Bool(false)}, "ShowSecAxes(false)", false},
        {"SetUI", {String("ui"), Int(1), Int(2)}, "SetUI(\"ui\")", false},
        {"SetAxesSectionParam", {Bool(true), Int(3), Int(4)}, "SetAxesSectionParam(true, 3, 4)", true},
        {"setProtolForWeb", {String("http")}, "SetProtolForWeb(\"http\")", true},
    };
    return cases;
}

TEST_F(ScriptMethods, EachMethodCallsItsOperationWithConvertedValues) {
    // Both answers are tried, so a method that always returned the same value could not pass for
    // one that reports the component's answer.
    for (bool componentAnswer : {true, false}) {
        // Set on the live components themselves, because the source's own flag counts only when a
        // component is created.
        for (RecordingComponent* component : components.live) component->answer = componentAnswer;
        for (const MethodCase& c : AcceptedCalls()) {
            components.calls.clear();
            const MemberAnswer answer = Call(c.method, c.args);
            SCOPED_TRACE(c.method);
            EXPECT_TRUE(answer.answer);
            EXPECT_EQ(std::vector<std::string>{c.componentCall}, ComponentCalls());
            // Methods without an answer give the page false, except ShowSecAxes, which gives true.
            // With a component answering true, MoveAxes still yields false; with one answering
            // false, ShowSecAxes still yields true.
            const bool expected = c.resultIsAnswer ? componentAnswer : std::string(c.method) == "ShowSecAxes";
            EXPECT_TRUE(answer.result.IsBool(expected)) << host::Describe(answer.result);
            // Checked after each call, so that the trace names the method that kept a block.
            EXPECT_EQ(0u, browser.LiveBlocks()) << "text copy not given back";
        }
    }
}

// A value of a type the plug-in has no name for.
host::NPVariant OfUnknownType(int32_t type) {
    // Starts from a valid integer, so the type number is the only thing wrong with the value.
    host::NPVariant value = Int(1);
    value.type = static_cast<host::NPVariantType>(type);
    return value;
}

TEST_F(ScriptMethods, RefusedCallsReachNothingAndGivePageFalse) {
    // Covers missing arguments, wrong types and unknown types. Nothing is coerced: the text "5" is
    // no number and the integer 1 is no bool. Names are case-sensitive, so SetProtolForWeb is
    // refused although setProtolForWeb exists.
    const std::vector<std::pair<const char*, std::vector<host::NPVariant>>> refused = {
        {"MoveAxes", {}},
        {"MoveAxes", {String("5")}},
        {"MoveAxes", {Bool(true)}},
        {"MoveAxes", {Null()}},
        {"MoveAxes", {Void()}},
        {"ShowSecAxes", {Int(1)}},
        {"SetSelectionByTime", {String("1"), Bool(true), Int(2)}},
        {"SetSelectionByTime", {Int(1), Int(1), Int(2)}},
        {"SetSelectionByTime", {Int(1), Bool(true)}},
        {"SetNetPlayTime", {String("a"), String("b")}},
        {"AddRecordInfo", {Int(1), Int(2)}},
        {"AddRecordToSecAxes", {Null()}},
        {"SetAxesSectionParam", {Int(1), Int(3), Int(4)}},
        {"setProtolForWeb", {}},
        {"SetProtolForWeb", {String("http")}},
        {"EnableBackUpTimeSelect", {Int(1), host::Object(nullptr)}},
        {"MoveAxes", {OfUnknownType(7)}},
        {"ShowSecAxes", {OfUnknownType(1000)}},
        {"SetUI", {OfUnknownType(-1)}},
    };
    for (const auto& call : refused) {
        const MemberAnswer answer = Call(call.first, call.second);
        SCOPED_TRACE(call.first);
        EXPECT_FALSE(answer.answer);
        EXPECT_TRUE(answer.result.IsBool(false));
    }
    EXPECT_TRUE(ComponentCalls().empty());
    // The SetNetPlayTime row matters here: its first text is valid and its second argument is not.
    // A method that copied texts as it went along would have allocated a block before refusing.
    EXPECT_EQ(0u, browser.CallCount(host::BrowserCall::MemAlloc)) << "copied before every argument was checked";
}

// Has no SetUp of its own, so each test starts with an instance that was never initialised.
class ScriptMethodsWithoutComponent : public PluginHarness {};

TEST_F(ScriptMethodsWithoutComponent, EveryMethodAnswersFalseBeforeInitAndAfterShutdown) {
    for (const MethodCase& c : AcceptedCalls()) {
        ::NPVariant result = {};
        EXPECT_FALSE(Invoke(c.method, {}).answer) << c.method;
        // The call above passes no arguments, which most methods refuse anyway. Calling the
        // handler directly with accepted arguments leaves the absent component as the reason for
        // the refusal.
        const MemberEntry* entry = FindMember(browser.GetStringIdentifier(c.method), Method);
        ASSERT_NE(nullptr, entry);
        EXPECT_FALSE(entry->handler(*instance, PluginSide(c.args.data()), c.args.size(), &result)) << c.method;
    }
    ASSERT_TRUE(InitOnWindow());
    // Shutdown is used instead of Destroy because the handlers below still need the instance
    // object. The harness shuts it down once more at the end.
    instance->Shutdown();
    // Removes the entries of Init and Shutdown, so the empty log at the end speaks for the
    // handlers alone.
    components.calls.clear();
    for (const MethodCase& c : AcceptedCalls()) {
        ::NPVariant result = {};
        const MemberEntry* entry = FindMember(browser.GetStringIdentifier(c.method), Method);
        EXPECT_FALSE(entry->handler(*instance, PluginSide(c.args.data()), c.args.size(), &result)) << c.method;
    }
    EXPECT_TRUE(ComponentCalls().empty());
}

TEST_F(ScriptMethods, NumbersFollowTruncationAndWrapRules) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The expected values follow from cutting off the fraction, converting to 64 bits and keeping
    // the low 32 as a signed number. 4294967298.5 becomes 4294967298, which less 4294967296 is 2;
    // 2147483648 wraps to -2147483648. NaN, the infinities and 9223372036854775808, which is too
    // large for 64 bits, give 0. The last row is 1024 below that limit, so its low half reads as
    // -1024.
    const struct {
        host::NPVariant value;
        const char* call;
    } cases[] = {
        {Int(5), "MoveAxes(5)"},
        {Int(-2147483647 - 1), "MoveAxes(-2147483648)"},
        {Double(5.7), "MoveAxes(5)"},
        {Double(-5.7), "MoveAxes(-5)"},
        {Double(2.9), "MoveAxes(2)"},
        {Double(-2.9), "MoveAxes(-2)"},
        {Double(4294967296.0 + 2.5), "MoveAxes(2)"},
        {Double(2147483648.0), "MoveAxes(-2147483648)"},
        {Double(-2147483649.0), "MoveAxes(2147483647)"},
        {Double(nan), "MoveAxes(0)"},
        {Double(infinity), "MoveAxes(0)"},
        {Double(-infinity), "MoveAxes(0)"},
        {Double(9223372036854775808.0), "MoveAxes(0)"},
        {Double(-9223372036854775808.0), "MoveAxes(0)"},
        {Double(9223372036854774784.0), "MoveAxes(-1024)"},
    };
    for (const auto& c : cases) {
        components.calls.clear();
        EXPECT_TRUE(Call("MoveAxes", {c.value}).answer);
        EXPECT_EQ(std::vector<std::string>{c.call}, ComponentCalls()) << host::Describe(c.value);
    }
}

TEST_F(ScriptMethods, TextsAreZeroTerminatedCopiesOfTheStatedBytes) {
    // The array has no terminator at its end, so the length alone says where a text stops. Four
    // bytes cover a, b, the zero and c; the recorder reads up to the zero and logs "ab".
    static const char bytes[] = {'a', 'b', '\0', 'c', 'x'};
    const struct {
        host::NPVariant text;
        const char* call;
    } cases[] = {
        {String(""), "SetUI(\"\")"},
        {String(bytes, 2), "SetUI(\"ab\")"},
        {String(bytes, 4), "SetUI(\"ab\")"},
        {String("\xe6\x97\xb6"), "SetUI(\"\xe6\x97\xb6\")"},
    };
    for (const auto& c : cases) {
        components.calls.clear();
        EXPECT_TRUE(Call("SetUI", {c.text}).answer);
        EXPECT_EQ(std::vector<std::string>{c.call}, ComponentCalls());
    }
    EXPECT_EQ(0u, browser.LiveBlocks());
}

TEST_F(ScriptMethods, TextThatCannotBeCopiedIsRefused) {
    static const char shortBuffer[] = "abc";
    // SetUI needs one block for its text, so a single failed allocation is enough to have the call
    // refused.
    browser.FailNextMemAllocs(1);
    EXPECT_FALSE(Call("SetUI", {String("ui")}).answer);
    // A length of 4294967295 would wrap the block size to zero.
    browser.ResetCallCounts();
    // The buffer really holds four bytes. The call has to be refused on the stated length alone,
    // before any block is requested, which the count of 0 confirms.
    EXPECT_FALSE(Call("AddRecordInfo", {Int(1), String(shortBuffer, 4294967295u)}).answer);
    EXPECT_EQ(0u, browser.CallCount(host::BrowserCall::MemAlloc));
    EXPECT_TRUE(ComponentCalls().empty());
}

TEST_F(ScriptMethods, MethodsRunUnderTheCallersModuleState) {
    Call("MoveAxes", {Int(1)});
    Call("setProtolForWeb", {String("x")});
    // Checked first, because with an empty log the loop below would pass without testing anything.
    ASSERT_EQ(2u, components.calls.size());
    // Unlike the calls made during Init and Shutdown, script methods do not switch to the
    // plug-in's state, so the flag must be false.
    for (const ComponentCall& call : components.calls) EXPECT_FALSE(call.ownModuleState) << call.description;
}

}  // namespace
