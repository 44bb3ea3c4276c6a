/*
 * Explains a refused call in the log by repeating the check of ArgumentsAre in the same order and
 * noting the first argument that fails.
 */
#include "script/ScriptArguments.h"

#include "log/LogEntries.h"

namespace {

const char* KindName(ArgumentKind kind) {
    switch (kind) {
    case ArgumentKind::Number:
        return "a number";
    case ArgumentKind::Flag:
        return "a boolean";
    case ArgumentKind::Text:
        return "a string";
    case ArgumentKind::Object:
        return "an object";
    }
    return "a value";
}

}  // namespace

void NoteRefusedArguments(const NPVariant* args, uint32_t argCount, const ArgumentKind* kinds, uint32_t kindCount) {
    for (uint32_t i = 0; i < kindCount; ++i) {
        // Positions count from 1: for a number and a string, a lone valid number gives argument 2,
        // noted without a type.
        if (i >= argCount) {
            NoteRefusedArgument(i + 1, nullptr, KindName(kinds[i]));
            return;
        }
        if (!IsOfKind(args[i], kinds[i])) {
            NoteRefusedArgument(i + 1, VariantTypeName(args[i]), KindName(kinds[i]));
            return;
        }
    }
}
