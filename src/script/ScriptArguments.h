// Checking and converting the page's arguments for the script methods.
#ifndef NPMORVANE_SCRIPT_ARGUMENTS_H
#define NPMORVANE_SCRIPT_ARGUMENTS_H

#include <initializer_list>

#include "entry/NpapiRecords.h"

enum class ArgumentKind {
    Number,  // Int32 or Double
    Flag,    // Bool
    Text     // String
};

// True when there are at least as many arguments as kinds and each of them
// is of its kind; arguments beyond the kinds are not looked at.
bool ArgumentsAre(const NPVariant* args, uint32_t argCount, std::initializer_list<ArgumentKind> kinds);

// A number argument as the component's int: doubles are truncated toward
// zero and wrap to 32 bits; NaN, infinities and magnitudes of 2^63 or more
// give 0.
int32_t VariantToInt(const NPVariant& number);

void SetBoolResult(NPVariant* result, bool value);

// A zero-terminated copy of a String argument in browser memory, given back
// when the copy goes out of scope. Empty (false) when no memory could be had.
class TextCopy {
public:
    explicit TextCopy(const NPString& text);
    ~TextCopy();
    TextCopy(const TextCopy&) = delete;
    TextCopy& operator=(const TextCopy&) = delete;

    explicit operator bool() const { return block != nullptr; }
    const char* Text() const { return block; }

private:
    char* block;
};

#endif
