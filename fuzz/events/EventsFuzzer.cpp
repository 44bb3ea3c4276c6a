// Messages to the plug-in window with any identifier, wParam and lParam
// (for the holding message: two integers, or no address at all), under any
// registration state, with page callbacks that register, call the plug-in
// and send further messages while they run, or drop the page's reference to
// themselves. Checked against EventRules and a model of the window: the
// message's answer, which callback runs with which arguments, what reaches
// the window's own procedure, the component's resizing, the references the
// registry holds, and every block (the callbacks' results too) given back.
//
// Input, read from the front:
//   for each of the kPoolSize callbacks: a result byte and an action (see
//   Behaviour), then operations until the input ends (at most
//   kMostOperations), each an operation byte % 8 and what it reads:
//     0, 1  register: a name byte and a change byte (see NameOf), a pool
//           byte; through the AddEventListener member (0)
//           or by calling the object itself (1)
//     2-5   send a message (see ReadMessage)
//     6     the page drops its reference to one callback (pool byte)
//     7     the instance ends, as at NPP_Destroy
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EventRules.h"
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "MemberRules.h"
#include "PageFunction.h"
#include "PluginSession.h"
#include "Variants.h"
#include "entry/BrowserFunctions.h"

namespace {

constexpr int kMostOperations = 48;
constexpr int kPoolSize = 3;
// Messages sent from within callbacks nest at most this deep.
constexpr int kDeepestSend = 3;

struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool holdingAddress;  // lParam points at `held`
    int32_t held[2];
};

// What a callback answers, and what it does while it runs.
struct Behaviour {
    enum Result { Void, Number, Text, Itself, Throws } result;
    enum Action { Nothing, Register, Send, MoveAxes, DropPageReference, ReplaceItself } action;
    uint8_t name, change;  // Register: the name
    uint8_t slot;  // Register, ReplaceItself: pool slot of the new callback
    int32_t step;  // MoveAxes
    Message message;  // Send
};

class Events;

class Callback : public host::PageFunction {
public:
    Callback(Events& events, host::Browser& browser, const Behaviour& behaviour);
    bool Call(const host::NPVariant* args, uint32_t argCount, host::NPVariant* result) override;

    bool pageReference = true;

private:
    Events& events;
    Behaviour behaviour;
};

struct Expectation {
    Callback* callback;
    std::vector<ExpectedArgument> arguments;
    std::string eventName;
    bool delivered;
};

class Events {
public:
    Events(PluginSession& session, FuzzInput& input) : session(session), input(input) {
        FUZZ_CHECK(session.Init());
        for (int slot = 0; slot < kPoolSize; ++slot) behaviours[slot] = ReadBehaviour();
        for (int slot = 0; slot < kPoolSize; ++slot) NewCallback(slot);
    }

    void Run() {
        for (int count = 0; count < kMostOperations && !input.Empty(); ++count) {
            const uint8_t operation = input.Byte() % 8;
            switch (operation) {
            case 0:
            case 1: {
                const uint8_t name = input.Byte();
                const uint8_t change = input.Byte();
                RegisterUnder(NameOf(name, change), input.Byte(), operation == 1);
                break;
            }
            case 6:
                DropPageReference(*slots[input.Byte() % kPoolSize]);
                break;
            case 7:
                EndInstance();
                break;
            default:
                Send(ReadMessage());
                break;
            }
            CheckBetweenOperations();
        }
        EndInstance();
        CheckBetweenOperations();
    }

    // Called by a callback as it runs.
    void Delivered(Callback& callback, const host::NPVariant* args, uint32_t argCount) {
        FUZZ_CHECK(!expectations.empty());
        Expectation& expected = expectations.back();
        FUZZ_CHECK(expected.callback == &callback && !expected.delivered);
        FUZZ_CHECK(ArgumentsMatch(expected.arguments, args, argCount));
        expected.delivered = true;
    }

    void Act(Callback& callback, const Behaviour& behaviour) {
        const std::string firing = expectations.back().eventName;
        switch (behaviour.action) {
        case Behaviour::Nothing:
            break;
        case Behaviour::Register:
            RegisterUnder(NameOf(behaviour.name, behaviour.change), behaviour.slot, false);
            break;
        case Behaviour::Send:
            if (depth < kDeepestSend) Send(behaviour.message);
            break;
        case Behaviour::MoveAxes:
            MoveAxes(behaviour.step);
            break;
        case Behaviour::DropPageReference:
            DropPageReference(callback);
            break;
        case Behaviour::ReplaceItself:
            RegisterUnder(firing, behaviour.slot, false);
            DropPageReference(callback);
            break;
        }
    }

private:
    Behaviour ReadBehaviour() {
        Behaviour behaviour{};
        behaviour.result = static_cast<Behaviour::Result>(input.Byte() % 5);
        behaviour.action = static_cast<Behaviour::Action>(input.Byte() % 6);
        switch (behaviour.action) {
        case Behaviour::Register:
            behaviour.name = input.Byte();
            behaviour.change = input.Byte();
            behaviour.slot = input.Byte();
            break;
        case Behaviour::ReplaceItself:
            behaviour.slot = input.Byte();
            break;
        case Behaviour::MoveAxes:
            behaviour.step = static_cast<int32_t>(input.U32());
            break;
        case Behaviour::Send:
            behaviour.message = ReadMessage();
            break;
        default:
            break;
        }
        return behaviour;
    }

    // A selector byte % 8: the four component messages, WM_SIZE, WM_USER+99,
    // WM_NCDESTROY, or any identifier (4 bytes); then wParam (8 bytes) and
    // lParam (8 bytes), or for the holding message a byte whose low bit asks
    // for no address, else the two integers (4 bytes each).
    Message ReadMessage() {
        Message message{};
        const uint8_t selector = input.Byte() % 8;
        if (selector < 4) {
            message.message = WM_USER + 100 + selector;
        } else {
            const UINT others[] = {WM_SIZE, WM_USER + 99, WM_NCDESTROY};
            message.message = selector < 7 ? others[selector - 4] : input.U32();
        }
        message.wParam = static_cast<WPARAM>(input.U64());
        if (FiredEvent(message.message) != kHoldingEvent) {
            message.lParam = static_cast<LPARAM>(input.U64());
        } else if (!(input.Byte() & 1)) {
            message.holdingAddress = true;
            message.held[0] = static_cast<int32_t>(input.U32());
            message.held[1] = static_cast<int32_t>(input.U32());
        }
        return message;
    }

    Callback& NewCallback(int slot) {
        callbacks.push_back(std::make_unique<Callback>(*this, session.browser, behaviours[slot]));
        slots[slot] = callbacks.back().get();
        return *slots[slot];
    }

    // The callback in a slot; one that is gone is followed by a new one, as
    // a page makes a new function.
    Callback& SlotCallback(uint8_t slot) {
        Callback& callback = *slots[slot % kPoolSize];
        return callback.IsAlive() ? callback : NewCallback(slot % kPoolSize);
    }

    // A name byte % 40: one of the 32 names; or a changed name of a fired
    // event, by the change byte: all in lower case, a trailing space, a zero
    // byte and more, or the empty name.
    static std::string NameOf(uint8_t choice, uint8_t change) {
        if (choice % 40 < kListenerNames) return kListenerName[choice % 40];
        std::string name = kFiredEventName[choice % 40 % kFiredEvents];
        switch (change % 4) {
        case 0:
            for (char& c : name) c = static_cast<char>(c | 0x20);
            return name;
        case 1:
            return name + ' ';
        case 2:
            return name + std::string("\0tail", 5);
        default:
            return std::string();
        }
    }

    void RegisterUnder(const std::string& name, uint8_t slot, bool itself) {
        Callback& callback = SlotCallback(slot);
        std::unique_ptr<char[]> bytes(new char[name.size()]);
        name.copy(bytes.get(), name.size());
        NPVariant args[2];
        args[0].type = NPVariantType_String;
        args[0].value.stringValue = NPString{bytes.get(), static_cast<uint32_t>(name.size())};
        args[1].type = NPVariantType_Object;
        args[1].value.objectValue = reinterpret_cast<NPObject*>(callback.Object());
        NPObject* object = session.Object();
        NPVariant result;
        // The browser holds a reference to an object argument for the length
        // of the call, also when the page keeps none itself.
        session.browser.RetainObject(callback.Object());
        const bool answer = itself ? object->_class->invokeDefault(object, args, 2, &result)
                                   : object->_class->invoke(object, NPN_GetStringIdentifier("AddEventListener"),
                                                            args, 2, &result);
        session.browser.ReleaseObject(callback.Object());
        FUZZ_CHECK(answer == hooked);
        const std::string stored = name.substr(0, name.find('\0'));
        if (hooked && IsListenerName(stored)) registry[stored] = &callback;
    }

    void MoveAxes(int32_t step) {
        NPVariant argument;
        argument.type = NPVariantType_Int32;
        argument.value.intValue = step;
        NPObject* object = session.Object();
        NPVariant result;
        FUZZ_CHECK(object->_class->invoke(object, NPN_GetStringIdentifier("MoveAxes"), &argument, 1, &result));
        FUZZ_CHECK(session.component.calls.back() == (ComponentCall{Operation::MoveAxes, {IntValue(step)}}));
    }

    void DropPageReference(Callback& callback) {
        if (!callback.pageReference) return;
        callback.pageReference = false;
        callback.ReleasePageReference();
    }

    void EndInstance() {
        if (!hooked) return;
        session.EndInstance();
        hooked = false;
        registry.clear();
        FUZZ_CHECK(GetWindowLongA(session.window, GWL_USERDATA) == 0);
    }

    void Send(const Message& message) {
        const uint32_t wParam = static_cast<uint32_t>(message.wParam);
        const int32_t lParam = static_cast<int32_t>(static_cast<uint32_t>(message.lParam));
        const int event = FiredEvent(message.message);
        // The two integers of the holding message in a block of their size.
        std::unique_ptr<int32_t[]> held(message.holdingAddress ? new int32_t[2]{message.held[0], message.held[1]}
                                                               : nullptr);
        const LPARAM sentLParam = event == kHoldingEvent ? reinterpret_cast<LPARAM>(held.get()) : message.lParam;

        // Where the message goes: the plug-in's procedure while it is hooked,
        // and after that too when it lost the former procedure; otherwise
        // the window's own procedure.
        bool passesOn = !hooked && !formerLost;
        bool resizes = false;
        Callback* callback = nullptr;
        if (hooked && event >= 0) {
            const auto found = registry.find(kFiredEventName[event]);
            const bool addressed = event != kHoldingEvent || message.holdingAddress;
            if (addressed && found != registry.end()) callback = found->second;
        } else if (hooked) {
            resizes = message.message == WM_SIZE;
            passesOn = !formerLost;
        }
        const LRESULT answer = passesOn ? PluginSession::OwnAnswer(message.message, message.wParam, sentLParam)
                                        : callback != nullptr ? 1 : 0;

        if (callback != nullptr) {
            expectations.push_back({callback,
                                    CallbackArguments(event, wParam, lParam, message.held[0], message.held[1]),
                                    kFiredEventName[event], false});
        }
        const size_t deliveredBefore = session.Delivered().size();
        const unsigned passesBefore = passes;

        ++depth;
        const LRESULT actual = SendMessageA(session.window, message.message, message.wParam, sentLParam);
        --depth;

        if (callback != nullptr) {
            FUZZ_CHECK(expectations.back().delivered);
            expectations.pop_back();
        }
        FUZZ_CHECK(actual == answer);
        if (passesOn) {
            ++passes;
            FUZZ_CHECK(session.Delivered().size() == deliveredBefore + 1);
            const Delivery& delivery = session.Delivered().back();
            FUZZ_CHECK(delivery.message == message.message && delivery.wParam == message.wParam &&
                       delivery.lParam == sentLParam);
        } else {
            FUZZ_CHECK(session.Delivered().size() - deliveredBefore == passes - passesBefore);
        }
        if (resizes) ++resizesExpected;
        FUZZ_CHECK(Resizes() == resizesExpected);
        // The plug-in lets go of the former procedure when it sees the
        // window's last message.
        if ((hooked || formerLost) && message.message == WM_NCDESTROY) formerLost = true;
    }

    unsigned Resizes() const {
        unsigned count = 0;
        for (const ComponentCall& call : session.component.calls) count += call.operation == Operation::ResizeToWindow;
        // Init sizes the component once.
        return count - 1;
    }

    // Each callback has the page's reference while the page keeps it, and
    // one per name the registry keeps it under; none left means gone.
    void CheckBetweenOperations() const {
        for (const auto& callback : callbacks) {
            uint32_t expected = callback->pageReference ? 1 : 0;
            for (const auto& entry : registry) expected += entry.second == callback.get();
            FUZZ_CHECK(callback->ReferenceCount() == expected);
            FUZZ_CHECK(callback->IsAlive() == (expected > 0));
        }
        FUZZ_CHECK(session.browser.LiveBlocks() == 0);
        FUZZ_CHECK(session.browser.Errors() == 0);
        FUZZ_CHECK(expectations.empty());
    }

    PluginSession& session;
    FuzzInput& input;
    Behaviour behaviours[kPoolSize];
    std::vector<std::unique_ptr<Callback>> callbacks;
    Callback* slots[kPoolSize];
    std::map<std::string, Callback*> registry;
    std::vector<Expectation> expectations;
    bool hooked = true;
    bool formerLost = false;
    int depth = 0;
    unsigned passes = 0;
    unsigned resizesExpected = 0;
};

Callback::Callback(Events& events, host::Browser& browser, const Behaviour& behaviour)
    : host::PageFunction(browser), events(events), behaviour(behaviour) {
    switch (behaviour.result) {
    case Behaviour::Void:
        Returns(host::Void());
        break;
    case Behaviour::Number:
        Returns(host::Int(7));
        break;
    case Behaviour::Text:
        Returns(host::String("page's answer"));
        break;
    case Behaviour::Itself:
        Returns(host::Object(Object()));
        break;
    case Behaviour::Throws:
        Throws();
        break;
    }
}

bool Callback::Call(const host::NPVariant* args, uint32_t argCount, host::NPVariant* result) {
    events.Delivered(*this, args, argCount);
    events.Act(*this, behaviour);
    return host::PageFunction::Call(args, argCount, result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    PluginSession session;
    Events(session, input).Run();
    session.ReleaseObjectAndCheckNoneLive();
    return 0;
}
