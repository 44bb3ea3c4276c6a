// Page calls on the plug-in's scriptable object: hasMethod, invoke and
// invokeDefault with any name and 0 to 5 arguments of every type, and
// property access, each checked against MemberRules: the answer, the Bool
// the page receives, the one component call with its values or none, the
// NPN_MemAlloc requests, every block given back, and the references the
// listener registry holds.
//
// Input, read from the front: operations until the input ends (at most
// kMostOperations), each an operation byte and what that operation reads.
//   bits 0-2  0 hasMethod(name), 1-4 invoke(name, arguments),
//             5 invokeDefault(arguments), 6 property access (see Property),
//             7 the instance's next step: Init, then Shutdown, then nothing
//   bit 3     what the component's bool operations answer
//   bit 4     the next NPN_MemAlloc gives nothing
// Names and arguments: see ReadName and ReadArguments.
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "MemberRules.h"
#include "PageFunction.h"
#include "PluginSession.h"
#include "entry/BrowserFunctions.h"

namespace {

constexpr int kMostOperations = 64;
constexpr int kPoolSize = 3;

struct Name {
    bool identified;  // false: no identifier at all
    std::string text;
};

// The arguments of one call; texts live in heap blocks of exactly their
// length, so that a read past a text's end is caught.
struct Arguments {
    std::vector<NPVariant> values;
    std::vector<std::unique_ptr<char[]>> texts;
};

const double kSpecialDoubles[] = {
    std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::infinity(),  -std::numeric_limits<double>::infinity(),
    9223372036854775808.0,                    -9223372036854775808.0,
    9223372036854774784.0,                    -9223372036854774784.0,
    4294967298.5,                             2147483648.0,
    -2147483648.5,                            -0.0,
    2.9,                                      -2.9,
    4294967295.0,                             4.9e-324,
    std::numeric_limits<double>::max(),       0.5,
};

class MemberCalls {
public:
    MemberCalls(PluginSession& session, FuzzInput& input) : session(session), input(input) {
        for (int i = 0; i < kPoolSize; ++i) pool.push_back(std::make_unique<host::PageFunction>(session.browser));
    }

    void Run() {
        for (int count = 0; count < kMostOperations && !input.Empty(); ++count) {
            const uint8_t operation = input.Byte();
            situation.componentAnswer = operation & 0x08;
            situation.allocationFails = operation & 0x10;
            session.component.answer = situation.componentAnswer;
            switch (operation & 0x07) {
            case 0:
                HasMethod();
                break;
            case 5:
                Call(0, nullptr);
                break;
            case 6:
                Property();
                break;
            case 7:
                NextStep();
                break;
            default: {
                const Name name = ReadName();
                Call(name.identified ? MemberRow(name.text) : -1, &name);
                break;
            }
            }
            CheckReferences();
        }
        session.EndInstance();
        registry.clear();
        CheckReferences();
    }

private:
    Name ReadName() {
        const uint8_t choice = input.Byte();
        if (choice == 0xff) return {false, {}};
        if (choice >= 0xe0) {
            const std::vector<char> bytes = input.Bytes(input.Byte() % 48);
            const std::string text(bytes.begin(), bytes.end());
            return {true, text.substr(0, text.find('\0'))};
        }
        if (choice < 0xa0) return {true, kMemberName[choice % kMemberNames]};
        std::string text = kMemberName[(choice - 0xa0) % kMemberNames];
        // A near miss: one change of case, one letter fewer or more, a space.
        const uint8_t change = input.Byte();
        const size_t at = input.Byte() % text.size();
        switch (change % 5) {
        case 0:
            text[at] = static_cast<char>(text[at] ^ 0x20);
            break;
        case 1:
            text.erase(at, 1);
            break;
        case 2:
            text.insert(at, 1, text[at]);
            break;
        case 3:
            text += ' ';
            break;
        default:
            text.insert(0, 1, ' ');
            break;
        }
        return {true, text};
    }

    double ReadDouble() {
        const uint8_t choice = input.Byte();
        if (choice < 0xc0) return input.Double();
        return kSpecialDoubles[(choice - 0xc0) % (sizeof kSpecialDoubles / sizeof kSpecialDoubles[0])];
    }

    // form 0: raw bytes; 1: a listener name; 2: a listener name, a zero byte
    // and more bytes; 3: the length that cannot be copied, over no bytes.
    NPString ReadString(Arguments& arguments) {
        std::vector<char> bytes;
        uint32_t length = 0;
        const uint8_t form = input.Byte() % 4;
        if (form == 0) {
            bytes = input.Bytes(input.Byte());
        } else if (form < 3) {
            const std::string name = kListenerName[input.Byte() % kListenerNames];
            bytes.assign(name.begin(), name.end());
            if (form == 2) {
                bytes.push_back('\0');
                const std::vector<char> tail = input.Bytes(input.Byte() % 16);
                bytes.insert(bytes.end(), tail.begin(), tail.end());
            }
        }
        length = form == 3 ? 4294967295u : static_cast<uint32_t>(bytes.size());
        arguments.texts.emplace_back(new char[bytes.size()]);
        char* block = arguments.texts.back().get();
        if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
        return NPString{block, length};
    }

    NPVariant ReadArgument(Arguments& arguments) {
        NPVariant value;
        std::memset(&value, 0, sizeof value);
        switch (input.Byte() % 7) {
        case 0:
            value.type = NPVariantType_Void;
            break;
        case 1:
            value.type = NPVariantType_Null;
            break;
        case 2:
            value.type = NPVariantType_Bool;
            value.value.boolValue = input.Byte() & 1;
            break;
        case 3:
            value.type = NPVariantType_Int32;
            value.value.intValue = static_cast<int32_t>(input.U32());
            break;
        case 4:
            value.type = NPVariantType_Double;
            value.value.doubleValue = ReadDouble();
            break;
        case 5:
            value.type = NPVariantType_String;
            value.value.stringValue = ReadString(arguments);
            break;
        default:
            value.type = NPVariantType_Object;
            value.value.objectValue = reinterpret_cast<NPObject*>(pool[input.Byte() % kPoolSize]->Object());
            break;
        }
        return value;
    }

    Arguments ReadArguments() {
        Arguments arguments;
        const int count = input.Byte() % 6;
        for (int i = 0; i < count; ++i) arguments.values.push_back(ReadArgument(arguments));
        return arguments;
    }

    NPIdentifier IdentifierOf(const Name& name) {
        return name.identified ? NPN_GetStringIdentifier(name.text.c_str()) : nullptr;
    }

    static NPVariant Untouched() {
        NPVariant result;
        result.type = NPVariantType_Int32;
        result.value.intValue = 0x5eed;
        return result;
    }

    void HasMethod() {
        const Name name = ReadName();
        NPObject* object = session.Object();
        const bool answer = object->_class->hasMethod(object, IdentifierOf(name));
        FUZZ_CHECK(answer == (name.identified && MemberRow(name.text) >= 0));
    }

    // Properties: 0 hasProperty, 1 getProperty, 2 setProperty with one value.
    // The object has none; every access answers false and changes nothing.
    void Property() {
        const Name name = ReadName();
        NPObject* object = session.Object();
        const size_t callsBefore = session.component.calls.size();
        const unsigned requestsBefore = session.browser.Requests();
        switch (input.Byte() % 3) {
        case 0:
            FUZZ_CHECK(!object->_class->hasProperty(object, IdentifierOf(name)));
            break;
        case 1: {
            NPVariant result = Untouched();
            FUZZ_CHECK(!object->_class->getProperty(object, IdentifierOf(name), &result));
            FUZZ_CHECK(result.type == NPVariantType_Bool && !result.value.boolValue);
            break;
        }
        default: {
            Arguments arguments;
            const NPVariant value = ReadArgument(arguments);
            FUZZ_CHECK(!object->_class->setProperty(object, IdentifierOf(name), &value));
            break;
        }
        }
        FUZZ_CHECK(session.component.calls.size() == callsBefore);
        FUZZ_CHECK(session.browser.Requests() == requestsBefore);
    }

    // invoke of member `row` when `name` is given, else the object's own call.
    void Call(int row, const Name* name) {
        const Arguments arguments = ReadArguments();
        const uint32_t count = static_cast<uint32_t>(arguments.values.size());
        const Expected expected = ExpectCall(row, arguments.values.data(), count, situation);

        const size_t callsBefore = session.component.calls.size();
        const unsigned requestsBefore = session.browser.Requests();
        session.browser.FailNextMemAllocs(situation.allocationFails ? 1 : 0);
        NPObject* object = session.Object();
        NPVariant result = Untouched();
        const bool answer =
            name != nullptr
                ? object->_class->invoke(object, IdentifierOf(*name), arguments.values.data(), count, &result)
                : object->_class->invokeDefault(object, arguments.values.data(), count, &result);
        session.browser.FailNextMemAllocs(0);

        FUZZ_CHECK(answer == expected.answer);
        FUZZ_CHECK(result.type == NPVariantType_Bool);
        FUZZ_CHECK(result.value.boolValue == expected.result);
        FUZZ_CHECK(session.component.calls.size() - callsBefore == (expected.callsComponent ? 1u : 0u));
        if (expected.callsComponent) FUZZ_CHECK(session.component.calls.back() == expected.call);
        FUZZ_CHECK(session.browser.Requests() - requestsBefore == expected.requests);
        FUZZ_CHECK(session.browser.LiveBlocks() == 0);
        FUZZ_CHECK(session.browser.Errors() == 0);
        if (expected.registers) registry[expected.eventName] = expected.callback;
    }

    void NextStep() {
        if (step == 0) {
            const size_t callsBefore = session.component.calls.size();
            FUZZ_CHECK(session.Init());
            const std::vector<ComponentCall> initCalls(session.component.calls.begin() + callsBefore,
                                                       session.component.calls.end());
            FUZZ_CHECK(initCalls == (std::vector<ComponentCall>{
                                        {Operation::AttachWindow, {IntValue(4), IntValue(4)}},
                                        {Operation::ResizeToWindow, {}}}));
            situation.hasComponent = true;
        } else if (step == 1) {
            session.Shutdown();
            FUZZ_CHECK(!session.source.out);
            situation.hasComponent = false;
            situation.attached = false;
        }
        if (step < 2) ++step;
    }

    // Each page function has the page's reference and one per name that the
    // registry keeps it under.
    void CheckReferences() const {
        for (const auto& function : pool) {
            uint32_t expected = 1;
            for (const auto& entry : registry) {
                if (entry.second == reinterpret_cast<NPObject*>(function->Object())) ++expected;
            }
            FUZZ_CHECK(function->ReferenceCount() == expected);
        }
    }

    PluginSession& session;
    FuzzInput& input;
    std::vector<std::unique_ptr<host::PageFunction>> pool;
    std::map<std::string, NPObject*> registry;
    Situation situation{true, false, false, false};
    int step = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    PluginSession session;
    MemberCalls(session, input).Run();
    session.ReleaseObjectAndCheckNoneLive();
    return 0;
}
