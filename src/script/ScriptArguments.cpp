#include "script/ScriptArguments.h"

#include <cstring>

#include "entry/BrowserFunctions.h"

namespace {

bool IsOfKind(const NPVariant& value, ArgumentKind kind) {
    switch (kind) {
    case ArgumentKind::Number:
        return value.type == NPVariantType_Int32 || value.type == NPVariantType_Double;
    case ArgumentKind::Flag:
        return value.type == NPVariantType_Bool;
    case ArgumentKind::Text:
        return value.type == NPVariantType_String;
    }
    return false;
}

}  // namespace

bool ArgumentsAre(const NPVariant* args, uint32_t argCount, std::initializer_list<ArgumentKind> kinds) {
    if (argCount < kinds.size()) return false;
    const NPVariant* arg = args;
    for (ArgumentKind kind : kinds) {
        if (!IsOfKind(*arg++, kind)) return false;
    }
    return true;
}

int32_t VariantToInt(const NPVariant& number) {
    if (number.type == NPVariantType_Int32) return number.value.intValue;
    const double value = number.value.doubleValue;
    // Written so that NaN fails the test too.
    if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0)) return 0;
    const uint64_t truncated = static_cast<uint64_t>(static_cast<int64_t>(value));
    return static_cast<int32_t>(static_cast<uint32_t>(truncated));
}

void SetBoolResult(NPVariant* result, bool value) {
    result->type = NPVariantType_Bool;
    result->value.boolValue = value;
}

TextCopy::TextCopy(const NPString& text) : block(nullptr) {
    const uint32_t length = text.UTF8Length;
    // length + 1 would wrap to an empty block.
    if (length == UINT32_MAX) return;
    block = static_cast<char*>(NPN_MemAlloc(length + 1));
    if (block == nullptr) return;
    std::memset(block, 0, length + 1);
    if (length != 0) std::memcpy(block, text.UTF8Characters, length);
}

TextCopy::~TextCopy() {
    if (block != nullptr) NPN_MemFree(block);
}
