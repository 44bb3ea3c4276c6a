// Script values as a page hands them to the plug-in, and copies of values the
// plug-in hands back, so that a test or the host can keep and compare them
// after the browser has given the originals back.
#ifndef MORVANE_HOST_VARIANTS_H
#define MORVANE_HOST_VARIANTS_H

#include "BrowserAbi.h"

#include <string>

namespace host {

NPVariant Void();
NPVariant Null();
NPVariant Bool(bool value);
NPVariant Int(int32_t value);
NPVariant Double(double value);
// Points at the given bytes, which must outlive the variant; the length is
// strlen(text).
NPVariant String(const char* text);
// The length as the page's engine states it: it may count embedded zero
// bytes, or lie (4294967295 over a short buffer).
NPVariant String(const char* bytes, uint32_t length);
NPVariant Object(NPObject* object);

// A value the host keeps: strings by their bytes, objects by pointer only.
struct ValueCopy {
    NPVariantType type = NPVariantType_Void;
    bool boolValue = false;
    int32_t intValue = 0;
    double doubleValue = 0;
    std::string text;          // the string's bytes, UTF8Length of them
    uint32_t textLength = 0;   // UTF8Length as given
    NPObject* object = nullptr;

    bool IsBool(bool expected) const;
    bool IsInt(int32_t expected) const;
    bool IsDouble(double expected) const;
    bool IsString(const std::string& expected) const;
};

// Copies the string bytes only when the stated length is plausible, so a
// bogus length never makes the host read past a buffer.
ValueCopy CopyOf(const NPVariant& value);

// The value as a page developer would write it: true, 3, 3.5, "1:2:5", null.
std::string Describe(const ValueCopy& value);
std::string Describe(const NPVariant& value);

}  // namespace host

#endif
