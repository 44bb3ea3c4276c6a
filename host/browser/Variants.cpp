#include "Variants.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace host {

namespace {

// Clears the whole variant, unused union bytes included, so that a Void or Null carries no
// leftovers from the stack.
NPVariant OfType(NPVariantType type) {
    NPVariant variant;
    std::memset(&variant, 0, sizeof variant);
    variant.type = type;
    return variant;
}

// A script string from the page is never longer than this; a longer stated
// length is a deliberately bogus one and its bytes are not read.
const uint32_t PlausibleStringLength = 1u << 24;

// The fewest digits that read back as the same number, as a script engine
// prints it: 3.7, not 3.7000000000000002. Every double has such a text, the
// largest and the subnormal ones too; strtod reads them without throwing.
std::string ShortestText(double number) {
    for (int precision = 1; precision < 17; ++precision) {
        std::ostringstream out;
        out.precision(precision);
        out << number;
        if (std::strtod(out.str().c_str(), nullptr) == number)
            return out.str();
    }
    std::ostringstream out;
    out.precision(17);
    out << number;
    return out.str();
}

}  // namespace

NPVariant Void() { return OfType(NPVariantType_Void); }

NPVariant Null() { return OfType(NPVariantType_Null); }

NPVariant Bool(bool value) {
    NPVariant variant = OfType(NPVariantType_Bool);
    variant.value.boolValue = value;
    return variant;
}

NPVariant Int(int32_t value) {
    NPVariant variant = OfType(NPVariantType_Int32);
    variant.value.intValue = value;
    return variant;
}

NPVariant Double(double value) {
    NPVariant variant = OfType(NPVariantType_Double);
    variant.value.doubleValue = value;
    return variant;
}

// The text must not be null, since strlen reads it. The terminating zero is not counted.
NPVariant String(const char* text) {
    return String(text, static_cast<uint32_t>(std::strlen(text)));
}

// Stores pointer and length without reading a byte, which is what lets a variant state a length
// its buffer does not have.
NPVariant String(const char* bytes, uint32_t length) {
    NPVariant variant = OfType(NPVariantType_String);
    variant.value.stringValue.UTF8Characters = bytes;
    variant.value.stringValue.UTF8Length = length;
    return variant;
}

// Takes no reference: the caller's own must last for as long as the variant is in use.
NPVariant Object(NPObject* object) {
    NPVariant variant = OfType(NPVariantType_Object);
    variant.value.objectValue = object;
    return variant;
}

// The type has to be tested as well, because fields of other types keep their defaults: a Void
// copy has boolValue false and would otherwise pass as Bool(false).
bool ValueCopy::IsBool(bool expected) const {
    return type == NPVariantType_Bool && boolValue == expected;
}

bool ValueCopy::IsInt(int32_t expected) const {
    return type == NPVariantType_Int32 && intValue == expected;
}

// Compares exactly and without conversion: an Int32 of 3 is not the double 3, and a NaN matches
// nothing.
bool ValueCopy::IsDouble(double expected) const {
    return type == NPVariantType_Double && doubleValue == expected;
}

// The length test sets a string whose bytes were not copied apart from a truly empty one: both
// have empty text, but only the latter has textLength 0.
bool ValueCopy::IsString(const std::string& expected) const {
    return type == NPVariantType_String && textLength == expected.size() && text == expected;
}

ValueCopy CopyOf(const NPVariant& value) {
    ValueCopy copy;
    copy.type = value.type;
    switch (value.type) {
    case NPVariantType_Bool:
        copy.boolValue = value.value.boolValue;
        break;
    case NPVariantType_Int32:
        copy.intValue = value.value.intValue;
        break;
    case NPVariantType_Double:
        copy.doubleValue = value.value.doubleValue;
        break;
    case NPVariantType_String:
        // Kept even when the bytes are not: a stated 4294967295 gives that textLength and an empty
        // text.
        copy.textLength = value.value.stringValue.UTF8Length;
        if (value.value.stringValue.UTF8Characters && copy.textLength <= PlausibleStringLength)
            copy.text.assign(value.value.stringValue.UTF8Characters, copy.textLength);
        break;
    case NPVariantType_Object:
        // Good for comparing only. The copy does not keep the object alive, so the pointer may
        // outlast it.
        copy.object = value.value.objectValue;
        break;
    default:
        break;
    }
    return copy;
}

std::string Describe(const ValueCopy& value) {
    std::ostringstream out;
    switch (value.type) {
    case NPVariantType_Void:
        out << "undefined";
        break;
    case NPVariantType_Null:
        out << "null";
        break;
    case NPVariantType_Bool:
        out << (value.boolValue ? "true" : "false");
        break;
    case NPVariantType_Int32:
        out << value.intValue;
        break;
    case NPVariantType_Double:
        out << ShortestText(value.doubleValue);
        break;
    case NPVariantType_String:
        out << '"' << value.text << '"';
        break;
    case NPVariantType_Object:
        out << "[object " << static_cast<const void*>(value.object) << ']';
        break;
    default:
        // Reached for a type number outside the known ones, so a damaged variant still gives a
        // readable report, such as <type 9>.
        out << "<type " << static_cast<int>(value.type) << '>';
        break;
    }
    return out.str();
}

std::string Describe(const NPVariant& value) { return Describe(CopyOf(value)); }

}  // namespace host
