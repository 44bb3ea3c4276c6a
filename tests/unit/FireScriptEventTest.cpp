// From a component message to the page's callback, through the plug-in's
// window procedure on a real window.
#include <cstring>
#include <string>
#include <vector>

#include "PluginHarness.h"
#include "component/TimelineComponent.h"
#include "relay/EventArguments.h"
#include "relay/Decimal.h"
#include "relay/Payload.h"

namespace {

// Sends component messages to a real window and follows them through the plug-in's window
// procedure, the text payload and its parsing to the arguments the page's callback receives. SetUp
// embeds the instance on the window, tests register PageFunctions and Send returns the procedure's
// answer, 1 when the event was handled and 0 when not. Other tests enter further down, giving
// FireScriptEvent a handmade payload or checking the number, clock and field routines alone.
class FireScriptEvent : public PluginHarness {
protected:
    void SetUp() override { ASSERT_TRUE(InitOnWindow()); }

    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) {
        // SendMessage returns only after the window procedure has finished, so the callback's
        // record can be read right away.
        return SendMessageA(window.Handle(), message, wParam, lParam);
    }
    LRESULT SendHolding(uint32_t wParam, int32_t first, int32_t second) {
        // The message carries only a pointer to this array. That works because the send is
        // synchronous; a posted message would find the array gone.
        int32_t values[2] = {first, second};
        return Send(WM_HOLDINGMOUSEBYTIME, wParam, reinterpret_cast<LPARAM>(values));
    }
    std::vector<std::string> Arguments(const host::PageFunction& callback) {
        std::vector<std::string> described;
        for (const host::ValueCopy& value : callback.LastCall().arguments) described.push_back(host::Describe(value));
        return described;
    }
};

TEST_F(FireScriptEvent, EachMessageGivesItsEventArguments) {
    host::PageFunction open(browser), begin(browser), end(browser), holding(browser);
    Register("OnOpenNetPlayByTime", open);
    Register("BackUpBeginTimeChanged", begin);
    Register("BackUpEndTimeChanged", end);
    Register("OnHoldingMouseByTime", holding);

    // 3725 seconds are 1 hour, 2 minutes and 5 seconds. The callback gets lParam first and the
    // clock text second, the reverse of the message's order.
    EXPECT_EQ(1, Send(WM_OPENNETPLAYBYTIME, 3725, -1));
    EXPECT_EQ((std::vector<std::string>{"-1", "\"1:2:5\""}), Arguments(open));
    EXPECT_EQ(5u, open.LastCall().arguments[1].textLength);

    EXPECT_EQ(1, Send(WM_BACKUPBEGINTIMECHANGED, 0, 0));
    EXPECT_EQ((std::vector<std::string>{"0", "0"}), Arguments(begin));
    EXPECT_TRUE(begin.LastCall().arguments[0].IsInt(0));

    EXPECT_EQ(1, Send(WM_BACKUPENDTIMECHANGED, 7, -3));
    EXPECT_EQ((std::vector<std::string>{"7", "-3"}), Arguments(end));

    // The two values behind the pointer come first, and the seconds from wParam follow as clock
    // text.
    EXPECT_EQ(1, SendHolding(59, 12, -7));
    EXPECT_EQ((std::vector<std::string>{"12", "-7", "\"0:0:59\""}), Arguments(holding));

    // wParam beyond 2^31-1: the exact unsigned number, as a Double.
    EXPECT_EQ(1, Send(WM_BACKUPENDTIMECHANGED, 4294967295u, -2147483647 - 1));
    EXPECT_TRUE(end.LastCall().arguments[0].IsDouble(4294967295.0));
    EXPECT_TRUE(end.LastCall().arguments[1].IsInt(-2147483647 - 1));
    EXPECT_EQ(1, Send(WM_OPENNETPLAYBYTIME, 4294967295u, 1));
    // 1193046 * 3600 + 28 * 60 + 15 is 4294967295, so the seconds are treated as unsigned and the
    // hours are not limited to two digits.
    EXPECT_TRUE(open.LastCall().arguments[1].IsString("1193046:28:15"));
    EXPECT_EQ(1, Send(WM_BACKUPBEGINTIMECHANGED, 2147483647u, 0));
    EXPECT_TRUE(begin.LastCall().arguments[0].IsInt(2147483647));
}

TEST_F(FireScriptEvent, AnswersForMissingCallbacksAndOtherMessages) {
    host::PageFunction f(browser);
    EXPECT_EQ(0, Send(WM_BACKUPENDTIMECHANGED, 1, 2)) << "no callback registered";
    EXPECT_EQ(32u, instance->ListenerCount());
    Register("OnHoldingMouseByTime", f);
    EXPECT_EQ(0, Send(WM_HOLDINGMOUSEBYTIME, 59, 0)) << "null lParam";
    EXPECT_EQ(0u, f.CallCount());

    // The window may have seen these messages before, so only the difference is checked.
    const int before = window.Received(WM_USER + 99) + window.Received(WM_USER + 104);
    Send(WM_USER + 99, 1, 2);
    Send(WM_USER + 104, 1, 2);
    EXPECT_EQ(before + 2, window.Received(WM_USER + 99) + window.Received(WM_USER + 104));
    EXPECT_EQ(0, window.Received(WM_HOLDINGMOUSEBYTIME)) << "component messages go no further";
}

TEST_F(FireScriptEvent, PayloadRulesAtTheEdges) {
    host::PageFunction holding(browser), begin(browser);
    Register("OnHoldingMouseByTime", holding);
    Register("BackUpBeginTimeChanged", begin);
    // The length leaves out the terminator, but the copy includes it.
    auto payload = [](const char* text) {
        Payload p;
        p.length = std::strlen(text);
        std::memcpy(p.text, text, p.length + 1);
        return p;
    };
    // The missing third field reads as 0 and the event still fires: 60 seconds give "0:1:0",
    // followed in the check by nothing more.
    EXPECT_TRUE(instance->FireScriptEvent(WM_HOLDINGMOUSEBYTIME, payload("60|5")));
    EXPECT_EQ((std::vector<std::string>{"5", "0", "\"0:1:0\""}), Arguments(holding));
    // For this event an empty payload or a single field is not enough: the call answers true but
    // the callback is not run.
    EXPECT_TRUE(instance->FireScriptEvent(WM_BACKUPBEGINTIMECHANGED, payload("")));
    EXPECT_TRUE(instance->FireScriptEvent(WM_BACKUPBEGINTIMECHANGED, payload("12")));
    EXPECT_EQ(0u, begin.CallCount());
    EXPECT_TRUE(instance->FireScriptEvent(WM_USER + 99, payload("1|2")));

    // An instance without an NPP fires nothing, registered callbacks or not.
    PluginInstance detached(nullptr, components);
    const host::NPVariant args[] = {host::String("BackUpBeginTimeChanged"), begin.AsArgument()};
    ::NPVariant result;
    ASSERT_TRUE(PluginInstance::AddEventListener(detached, PluginSide(args), 2, &result));
    EXPECT_FALSE(detached.FireScriptEvent(WM_BACKUPBEGINTIMECHANGED, payload("1|2")));
    EXPECT_EQ(0u, begin.CallCount());
}

TEST_F(FireScriptEvent, CallbackResultIsGivenBackOnlyWhenTheCallSucceeded) {
    host::PageFunction f(browser);
    f.Returns(host::String("page's answer"));
    Register("BackUpBeginTimeChanged", f);
    browser.ResetCallCounts();
    EXPECT_EQ(1, Send(WM_BACKUPBEGINTIMECHANGED, 1, 2));
    // The page's string belongs to the plug-in once the call succeeds, so it is released exactly
    // once. After a failed call there is no result to release, yet the message is still answered
    // with 1.
    EXPECT_EQ(1u, browser.CallCount(host::BrowserCall::ReleaseVariantValue));

    f.Throws();
    browser.ResetCallCounts();
    EXPECT_EQ(1, Send(WM_BACKUPBEGINTIMECHANGED, 1, 2));
    EXPECT_EQ(0u, browser.CallCount(host::BrowserCall::ReleaseVariantValue));
}

TEST_F(FireScriptEvent, CallbackThatReplacesItselfSurvivesItsOwnCall) {
    host::PageFunction next(browser);
    auto* first = new host::PageFunction(browser);
    // Registering the next callback drops the registry's reference to the one that is running. The
    // plug-in has to hold a reference of its own during the call, or the object would be freed
    // under its own code.
    first->OnCall([&](host::PageFunction&) { Register("OnOpenNetPlayByTime", next); });
    Register("OnOpenNetPlayByTime", *first);
    // Only the registry keeps the first callback now.
    first->ReleasePageReference();
    // The pointer is kept only to ask the browser about it afterwards; it is not used as an object
    // once the message has been sent.
    host::NPObject* firstObject = first->Object();

    EXPECT_EQ(1, Send(WM_OPENNETPLAYBYTIME, 1, 1));
    EXPECT_EQ(1u, first->CallCount());
    EXPECT_FALSE(browser.IsAlive(firstObject));
    EXPECT_EQ(0u, browser.FreedWhileRunning());
    delete first;

    EXPECT_EQ(1, Send(WM_OPENNETPLAYBYTIME, 2, 2));
    EXPECT_EQ(1u, next.CallCount());
}

TEST_F(FireScriptEvent, CallbackMayReenterThePlugin) {
    host::PageFunction f(browser);
    f.OnCall([&](host::PageFunction& self) {
        // Only the first call goes back in; without the condition each nested message would send
        // another without end.
        if (self.CallCount() == 1) {
            Invoke("MoveAxes", {host::Int(9)});
            Send(WM_BACKUPBEGINTIMECHANGED, 5, 6);
        }
    });
    Register("BackUpBeginTimeChanged", f);
    EXPECT_EQ(1, Send(WM_BACKUPBEGINTIMECHANGED, 1, 2));
    ASSERT_EQ(2u, f.CallCount());
    // The outer call keeps its own argument, 1, although the nested message with 5 ran to its end
    // before the outer one returned.
    EXPECT_TRUE(f.Calls()[0].arguments[0].IsInt(1));
    EXPECT_TRUE(f.Calls()[1].arguments[0].IsInt(5));
    EXPECT_EQ("MoveAxes(9)", ComponentCalls().back());
}

TEST(EventText, PayloadsAreWrittenExactly) {
    const struct {
        Payload payload;
        const char* text;
    } cases[] = {
        {MakePayload(0, 0), "0|0"},
        {MakePayload(3725, -1), "3725|-1"},
        {MakePayload(4294967295u, -2147483647 - 1), "4294967295|-2147483648"},
        {MakePayload(59, 12, -7), "59|12|-7"},
        {MakePayload(4294967295u, -2147483647 - 1, -2147483647 - 1), "4294967295|-2147483648|-2147483648"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.text, std::string(c.payload.text, c.payload.length));
    }
    // The last case is the longest payload: 10 digits, two texts of 11 characters and two bars
    // make 34, which fills the capacity exactly.
    EXPECT_EQ(Payload::kCapacity, cases[4].payload.length);
}

TEST(EventText, NumbersAreWrittenExactlyAtEveryLength) {
    // Each length's first and last value, where a digit count can be off by
    // one, and a value of distinct digits at each length, where a pair of
    // digits can land in another pair's place.
    std::vector<uint32_t> values = {0, 4294967295u};
    // After 1000000000 the multiplication wraps in 32 bits to 1410065408, which is above the
    // limit, so the loop still ends.
    for (uint32_t power = 10; power <= 1000000000u; power *= 10) {
        values.push_back(power - 1);
        values.push_back(power);
    }
    // The values run 1, 12, 123 up to 123456789. The rule would continue with 1234567900, so the
    // ten-digit value is added by hand.
    for (uint32_t distinct = 1; distinct <= 123456789u; distinct = distinct * 10 + distinct % 10 + 1)
        values.push_back(distinct);
    values.push_back(1234567890u);
    for (uint32_t value : values) {
        char text[16];
        const size_t length = WriteUnsigned(text, value);
        EXPECT_EQ(std::to_string(value), std::string(text, length));
        // Halving keeps the number within int32_t: 4294967295 / 2 is 2147483647, whose negative
        // also fits.
        const int32_t negative = -static_cast<int32_t>(value / 2);
        EXPECT_EQ(std::to_string(negative), std::string(text, WriteSigned(text, negative)));
    }
}

TEST(EventText, ClockTexts) {
    // Each field carries its own sign and rounds towards zero, so -3725 gives "-1:-2:-5" and -60
    // gives "0:-1:0". Hours run on past a day: 86400 is "24:0:0".
    const struct {
        int64_t seconds;
        const char* clock;
    } clocks[] = {{3725, "1:2:5"},     {59, "0:0:59"},    {0, "0:0:0"},
                  {86399, "23:59:59"}, {86400, "24:0:0"}, {-3725, "-1:-2:-5"}, {-60, "0:-1:0"},
                  {4294967295, "1193046:28:15"}, {4294967296, "1193046:28:16"},
                  {int64_t(1) << 62, "1281023894007607:45:4"},
                  {-36000000000061, "-10000000000:-1:-1"}};
    for (const auto& c : clocks) {
        ClockText clock;
        WriteClockText(clock, c.seconds);
        EXPECT_EQ(c.clock, std::string(clock.text, clock.length));
        EXPECT_EQ('\0', clock.text[clock.length]);
    }
}

// Fields are read as atoi reads them, and saturate at 2^62.
TEST(EventText, FieldNumbers) {
    // Reading skips leading blanks, takes one sign and stops at the first other character, so
    // "12|34" gives 12. 19000000000000000000 is beyond even 64 unsigned bits and would wrap to a
    // small number, so the limit has to apply while the digits are read. 4611686018427387903, one
    // below 2^62, must still come out exact.
    const struct {
        const char* text;
        int64_t number;
    } fields[] = {{"12", 12},       {" \t-7", -7}, {"+3", 3},  {"", 0},
                  {"abc", 0},       {"12ab", 12},  {"-", 0},   {"4294967295", 4294967295},
                  {"99999999999999999999999", int64_t(1) << 62},
                  {"19000000000000000000", int64_t(1) << 62},
                  {"-19000000000000000000", -(int64_t(1) << 62)},
                  {"461168601842738790", 461168601842738790},     {"4611686018427387899", 4611686018427387899},
                  {"4611686018427387903", 4611686018427387903},   {"4611686018427387904", int64_t(1) << 62},
                  {"4611686018427387905", int64_t(1) << 62},      {"-4611686018427387905", -(int64_t(1) << 62)},
                  {"46116860184273879040|1", int64_t(1) << 62},   {"12|34", 12}};
    for (const auto& f : fields) {
        EXPECT_EQ(f.number, FieldNumber(f.text, f.text + std::strlen(f.text))) << f.text;
    }
}

}  // namespace
