/*
 * Converts text both ways between UTF-8 and the engine's form, one character at a time: Decode
 * reads a code point and moves the position on, the caller joins or splits surrogates, and Encode
 * writes the result. Decode lets surrogates through on purpose, since only its callers know
 * whether a pair is allowed. PushUtf8 and Utf8At apply this to values on the engine's stack.
 */
#include "EngineText.h"

#include <cstdint>

namespace host {

namespace {

const uint32_t Replacement = 0xFFFD;

bool IsHighSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// One character from text[at...]; a malformed sequence gives Replacement and
// consumes one byte, so decoding always advances.
uint32_t Decode(const unsigned char* text, size_t length, size_t& at) {
    unsigned char lead = text[at];
    // The lead byte's top bits give the length; 0 marks a continuation byte or one from 0xF8 up,
    // which start no character.
    size_t size = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (size == 0 || at + size > length) {
        ++at;
        return Replacement;
    }
    // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    uint32_t c = size == 1 ? lead : lead & (0x7F >> size);
    for (size_t i = 1; i < size; ++i) {
        if ((text[at + i] & 0xC0) != 0x80) {
            ++at;
            return Replacement;
        }
        c = c << 6 | (text[at + i] & 0x3F);
    }
    // Indexed by size, this refuses overlong forms: C0 80 decodes to 0, which is below 0x80.
    static const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < smallest[size] || c > 0x10FFFF) {
        ++at;
        return Replacement;
    }
    at += size;
    return c;
}

void Encode(uint32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string EngineToUtf8(const char* text, size_t length) {
    auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::string out;
    out.reserve(length);
    size_t at = 0;
    while (at < length) {
        uint32_t c = Decode(bytes, length, at);
        if (IsHighSurrogate(c)) {
            // The look ahead uses its own position, so a character that is no low surrogate is not
            // consumed and the loop decodes it again.
            size_t next = at;
            uint32_t low = next < length ? Decode(bytes, length, next) : 0;
            if (IsLowSurrogate(low)) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                at = next;
            } else {
                c = Replacement;
            }
        } else if (IsLowSurrogate(c)) {
            c = Replacement;
        }
        Encode(c, out);
    }
    return out;
}

std::string Utf8ToEngine(const char* text, size_t length) {
    auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::string out;
    out.reserve(length);
    size_t at = 0;
    while (at < length) {
        uint32_t c = Decode(bytes, length, at);
        // Surrogates are invalid in plain UTF-8 even as a pair, so each becomes a replacement of
        // its own.
        if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            Encode(Replacement, out);
        } else if (c >= 0x10000) {
            // U+1F600 leaves 0xF600 after the subtraction, which splits into 0xD83D and 0xDE00.
            Encode(0xD800 + ((c - 0x10000) >> 10), out);
            Encode(0xDC00 + ((c - 0x10000) & 0x3FF), out);
        } else {
            Encode(c, out);
        }
    }
    return out;
}

void PushUtf8(duk_context* context, const std::string& utf8) {
    std::string engine;
    try {
        engine = Utf8ToEngine(utf8.data(), utf8.size());
    } catch (...) {
    }
    duk_push_lstring(context, engine.data(), engine.size());
}

std::string Utf8At(duk_context* context, duk_idx_t index) {
    duk_size_t length = 0;
    // A value that is no string gives null with length 0, so the conversion never reads the
    // pointer.
    const char* text = duk_get_lstring(context, index, &length);
    return EngineToUtf8(text, length);
}

}  // namespace host
