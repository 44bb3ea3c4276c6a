// What both benchmarks put on the page's side of a path: the callback every
// event reaches, the procedure the plug-in's window had before, and the
// values a page passes.
#ifndef MORVANE_BENCH_PAGE_SIDE_H
#define MORVANE_BENCH_PAGE_SIDE_H

#include <windows.h>

#include "entry/NpapiRecords.h"

namespace bench {

// A page callback that reads its arguments and answers nothing.
inline int argumentSum = 0;
inline bool CallbackInvokeDefault(NPObject*, const NPVariant* args, uint32_t argCount, NPVariant* result) {
    for (uint32_t i = 0; i < argCount; ++i) {
        if (args[i].type == NPVariantType_Int32) argumentSum += args[i].value.intValue;
        if (args[i].type == NPVariantType_String) argumentSum += static_cast<int>(args[i].value.stringValue.UTF8Length);
    }
    result->type = NPVariantType_Void;
    return true;
}
inline NPClass CallbackClass = {NP_CLASS_STRUCT_VERSION, nullptr, nullptr, nullptr, nullptr, nullptr,
                                CallbackInvokeDefault, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

inline LRESULT CALLBACK WindowsOwnProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

inline NPVariant Int(int32_t value) {
    NPVariant variant;
    variant.type = NPVariantType_Int32;
    variant.value.intValue = value;
    return variant;
}

inline NPVariant Double(double value) {
    NPVariant variant;
    variant.type = NPVariantType_Double;
    variant.value.doubleValue = value;
    return variant;
}

inline NPVariant Flag(bool value) {
    NPVariant variant;
    variant.type = NPVariantType_Bool;
    variant.value.boolValue = value;
    return variant;
}

inline NPVariant String(const char* text, uint32_t length) {
    NPVariant variant;
    variant.type = NPVariantType_String;
    variant.value.stringValue = NPString{text, length};
    return variant;
}

inline NPVariant Object(NPObject* object) {
    NPVariant variant;
    variant.type = NPVariantType_Object;
    variant.value.objectValue = object;
    return variant;
}

constexpr char kRecord[] = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
constexpr uint32_t kRecordLength = 64;
static_assert(sizeof kRecord == kRecordLength + 1, "a 64-byte record");

}  // namespace bench

#endif
