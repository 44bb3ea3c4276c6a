/*
 * Builds the record of one component call in two forms side by side: typed values in a fixed
 * structure and a readable line such as Move(1, true). The constructor opens the line, the
 * argument methods append in the order they are called, and Record closes it and passes everything
 * to the shared StandInState. Record therefore comes last, and once.
 */
#include "CallBuilder.h"

#include "StandInState.h"

#include <string.h>

namespace {

// Keeps descriptions one line of plain ASCII whatever bytes the caller sent.
std::string Quoted(const char* text)
{
    static const char hexDigits[] = "0123456789abcdef";
    std::string quoted = "\"";
    for (const unsigned char* byte = reinterpret_cast<const unsigned char*>(text); *byte; ++byte) {
        // Quote and backslash are escaped too, so neither can be mistaken for the closing quote or
        // an escape: a line feed becomes \x0a, a quote \x22.
        if (*byte < 0x20 || *byte > 0x7e || *byte == '"' || *byte == '\\') {
            quoted += "\\x";
            quoted += hexDigits[*byte >> 4];
            quoted += hexDigits[*byte & 0xf];
        } else {
            quoted += static_cast<char>(*byte);
        }
    }
    quoted += '"';
    return quoted;
}

void CopyCut(char* target, size_t targetSize, const std::string& source)
{
    // One byte is kept for the zero: a target of 8 takes 7 characters. The size must be at least
    // 1, or the subtraction wraps.
    size_t length = source.size() < targetSize - 1 ? source.size() : targetSize - 1;
    memcpy(target, source.data(), length);
    target[length] = '\0';
}

}

CallBuilder::CallBuilder(const char* operation, int32_t slot, void* component)
    : call(new KelvoraStandInCall()), description(operation)
{
    CopyCut(call->operation, sizeof call->operation, operation);
    call->slot = slot;
    call->component = component;
    description += '(';
}

void CallBuilder::Separate()
{
    if (!firstArgument)
        description += ", ";
    firstArgument = false;
}

CallBuilder& CallBuilder::Value(int32_t kind, int32_t intValue, void* window)
{
    KelvoraStandInValue& value = call->values[call->valueCount++];
    value.kind = kind;
    value.intValue = intValue;
    value.window = window;
    return *this;
}

CallBuilder& CallBuilder::Int(int32_t value)
{
    Separate();
    description += std::to_string(value);
    return Value(KelvoraValueInt, value, nullptr);
}

CallBuilder& CallBuilder::Bool(bool value)
{
    Separate();
    description += value ? "true" : "false";
    return Value(KelvoraValueBool, value ? 1 : 0, nullptr);
}

CallBuilder& CallBuilder::Text(const char* text)
{
    Separate();
    call->hasText = 1;
    if (text) {
        // The full length is kept even when the copy below is cut, so a reader can tell that text
        // is lacking.
        call->textLength = static_cast<uint32_t>(strlen(text));
        CopyCut(call->text, sizeof call->text, text);
        this->text = text;
        description += Quoted(text);
    } else {
        description += "null";
    }
    return Value(KelvoraValueText, 0, nullptr);
}

CallBuilder& CallBuilder::Window(void* window)
{
    Separate();
    description += window ? "window" : "null";
    return Value(KelvoraValueWindow, 0, window);
}

CallBuilder& CallBuilder::Word(const char* word)
{
    Separate();
    // Goes into the description only, so the line can show more arguments than there are values.
    description += word;
    return *this;
}

void CallBuilder::Record()
{
    description += ')';
    CopyCut(call->description, sizeof call->description, description);
    // The structure may hold shortened texts, so the complete strings go along with it.
    StandInState::Instance().Append(*call, text, description);
}
