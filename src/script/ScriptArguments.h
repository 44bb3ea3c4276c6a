// Checking and converting the page's arguments for the script methods. The
// checks and the number rule are inline: every call of a method makes them.
#ifndef NPMORVANE_SCRIPT_ARGUMENTS_H
#define NPMORVANE_SCRIPT_ARGUMENTS_H

#include <cmath>
#include <cstring>

#include "entry/BrowserFunctions.h"
#include "entry/NpapiRecords.h"
#include "log/Log.h"

enum class ArgumentKind {
    Number,  // Int32 or Double
    Flag,    // Bool
    Text,    // String
    Object   // Object (a page function)
};

inline bool IsOfKind(const NPVariant& value, ArgumentKind kind) {
    switch (kind) {
    case ArgumentKind::Number:
        return value.type == NPVariantType_Int32 || value.type == NPVariantType_Double;
    case ArgumentKind::Flag:
        return value.type == NPVariantType_Bool;
    case ArgumentKind::Text:
        return value.type == NPVariantType_String;
    case ArgumentKind::Object:
        return value.type == NPVariantType_Object;
    }
    return false;
}

// Notes for the log which argument made a check fail.
void NoteRefusedArguments(const NPVariant* args, uint32_t argCount, const ArgumentKind* kinds, uint32_t kindCount);

// True when there are at least as many arguments as kinds and each of them
// is of its kind; arguments beyond the kinds are not looked at.
// Forced inline, with VariantToInt: the shipped DLL's MoveAxes took 11.8 ns
// with both called out of line, 7.3 ns inline (script/bench), for 512 bytes.
template <ArgumentKind... kinds>
[[gnu::always_inline]] inline bool ArgumentsAre(const NPVariant* args, uint32_t argCount) {
    const NPVariant* arg = args;
    if (argCount >= sizeof...(kinds) && (IsOfKind(*arg++, kinds) && ...)) return true;
    if (LogOn()) {
        static constexpr ArgumentKind expected[] = {kinds...};
        NoteRefusedArguments(args, argCount, expected, sizeof...(kinds));
    }
    return false;
}

// A number argument as the component's int: doubles are truncated toward
// zero and wrap to 32 bits; NaN, infinities and magnitudes of 2^63 or more
// give 0.
[[gnu::always_inline]] inline int32_t VariantToInt(const NPVariant& number) {
    if (number.type == NPVariantType_Int32) return number.value.intValue;
    const double value = number.value.doubleValue;
    // Written so that NaN fails the test too.
    if (!(std::fabs(value) < 9223372036854775808.0)) return 0;
    const uint64_t truncated = static_cast<uint64_t>(static_cast<int64_t>(value));
    return static_cast<int32_t>(static_cast<uint32_t>(truncated));
}

inline void SetBoolResult(NPVariant* result, bool value) {
    result->type = NPVariantType_Bool;
    result->value.boolValue = value;
}

// A zero-terminated copy of a String argument in browser memory, given back
// when the copy goes out of scope. Empty (false) when no memory could be had.
class TextCopy {
public:
    explicit TextCopy(const NPString& text) : block(nullptr) {
        const uint32_t length = text.UTF8Length;
        // length + 1 would wrap to an empty block.
        if (length == UINT32_MAX) {
            if (LogOn()) NoteRefusal("a text could not be copied: its length, 4294967295, leaves no room for its end");
            return;
        }
        block = static_cast<char*>(NPN_MemAlloc(length + 1));
        if (block == nullptr) {
            if (LogOn()) NoteRefusal("a text could not be copied: the browser gave no memory for it");
            return;
        }
        std::memset(block, 0, length + 1);
        if (length != 0) std::memcpy(block, text.UTF8Characters, length);
    }
    ~TextCopy() {
        if (block != nullptr) NPN_MemFree(block);
    }
    TextCopy(const TextCopy&) = delete;
    TextCopy& operator=(const TextCopy&) = delete;

    explicit operator bool() const { return block != nullptr; }
    const char* Text() const { return block; }

private:
    char* block;
};

#endif
