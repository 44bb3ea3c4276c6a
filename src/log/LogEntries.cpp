#include "log/LogEntries.h"

#include <cstring>

#include "entry/PluginInstanceBase.h"
#include "log/LogOutput.h"
#include "log/PageText.h"
#include "relay/Payload.h"

namespace {

// Three codes are told apart; any other is logged as "an error", without its number.
const char* ErrorName(NPError answer) {
    switch (answer) {
    case NPERR_NO_ERROR:
        return "NPERR_NO_ERROR";
    case NPERR_INVALID_FUNCTABLE_ERROR:
        return "NPERR_INVALID_FUNCTABLE_ERROR";
    case NPERR_INCOMPATIBLE_VERSION_ERROR:
        return "NPERR_INCOMPATIBLE_VERSION_ERROR";
    default:
        return "an error";
    }
}

}  // namespace

const char* VariantTypeName(const NPVariant& value) {
    switch (value.type) {
    case NPVariantType_Void:
        return "undefined";
    case NPVariantType_Null:
        return "null";
    case NPVariantType_Bool:
        return "Bool";
    case NPVariantType_Int32:
        return "Int32";
    case NPVariantType_Double:
        return "Double";
    case NPVariantType_String:
        return "String";
    case NPVariantType_Object:
        return "Object";
    }
    // Reached when the type field holds none of the seven enumerators, so the caller still gets
    // printable text.
    return "a value of an unknown type";
}

namespace {

void AddArgument(LogLine& line, const NPVariant& value, bool address) {
    line.Text(VariantTypeName(value));
    switch (value.type) {
    case NPVariantType_Bool:
        line.Text(value.value.boolValue ? " true" : " false");
        break;
    case NPVariantType_Int32:
        line.Text(" ").Number(value.value.intValue);
        break;
    case NPVariantType_Double:
        line.Text(" ").Double(value.value.doubleValue);
        break;
    case NPVariantType_String:
        line.Text(" ").PageText(value.value.stringValue.UTF8Characters, value.value.stringValue.UTF8Length, address);
        break;
    default:
        break;
    }
}

// The texts of a member that sets where the component connects to are
// addresses, which may begin with a user and password.
void AddArguments(LogLine& line, const char* member, const NPVariant* args, uint32_t argCount) {
    const bool address = std::strcmp(member, "setProtolForWeb") == 0;
    line.Text("(");
    for (uint32_t i = 0; i < argCount; ++i) {
        if (i != 0) line.Text(", ");
        AddArgument(line, args[i], address);
    }
    line.Text(")");
}

// "a String" or "an Int32", as the refusal's sentence needs; null,
// undefined and the rest, which are not capitalised, as they are.
void AddGiven(LogLine& line, const char* type) {
    if (type[0] >= 'A' && type[0] <= 'Z') line.Text(type[0] == 'I' || type[0] == 'O' ? "an " : "a ");
    line.Text(type);
}

}  // namespace

void LogInitialize(const NPNetscapeFuncs* table, NPError answer) {
    LogLine line(0);
    line.Text("NP_Initialize: npMorvane " NPMORVANE_VERSION " at ").Text(PluginPath());
    if (table == nullptr) {
        line.Text("; no browser table");
    } else {
        // The high byte is the major version, the low byte the minor one: 27 is written as "0.27".
        line.Text("; the browser's table: version ").Number(table->version >> 8).Text(".").Number(table->version & 0xFF);
        line.Text(", ").Number(table->size).Text(" bytes");
    }
    line.Text("; answered ").Text(ErrorName(answer));
}

void LogShutdown() { LogLine(0).Text("NP_Shutdown"); }

void LogNew(unsigned embedding, const PluginCreateRecord& record) {
    LogLine line(embedding);
    line.Text("NPP_New: type ").PageText(record.pluginType).Text(", ").Number(record.argc).Text(" attributes");
    for (int i = 0; i < record.argc && record.argn != nullptr; ++i) {
        const char* name = record.argn[i];
        line.Text(i == 0 ? ": " : ", ").PageText(name).Text("=");
        if (name != nullptr && NamesSecret(name, std::strlen(name)))
            line.Text("***");
        else
            line.PageText(record.argv != nullptr ? record.argv[i] : nullptr);
    }
}

void LogSetWindow(unsigned embedding, const NPWindow& window, const char* outcome) {
    LogLine line(embedding);
    line.Text("NPP_SetWindow: window ").Hex(reinterpret_cast<uintptr_t>(window.window));
    line.Text(", ").Number(window.width).Text(" by ").Number(window.height).Text("; ").Text(outcome);
}

void LogDestroy(unsigned embedding) { LogLine(embedding).Text("NPP_Destroy"); }

void LogMemberCall(unsigned embedding, const char* member, const NPVariant* args, uint32_t argCount, bool answered,
                   bool hasWindow) {
    const Refusal refusal = TakeRefusal();
    if (answered && !LogCalls()) return;
    LogLine line(embedding);
    line.Text(member);
    if (answered) {
        AddArguments(line, member, args, argCount);
        line.Text(" succeeded");
        return;
    }
    line.Text(": ");
    if (!hasWindow) {
        line.Text("the plug-in has no window yet (the page called before NPP_SetWindow)");
    } else if (refusal.expected != nullptr && refusal.given == nullptr) {
        line.Text("argument ").Number(refusal.position).Text(" is missing (").Number(argCount);
        line.Text(argCount == 1 ? " was given), " : " were given), ").Text(refusal.expected).Text(" is expected");
    } else if (refusal.expected != nullptr) {
        line.Text("argument ").Number(refusal.position).Text(" is ");
        AddGiven(line, refusal.given);
        line.Text(", ").Text(refusal.expected).Text(" is expected");
    } else {
        line.Text(refusal.reason != nullptr ? refusal.reason : "the plug-in's instance is gone");
    }
}

void LogComponentMessage(unsigned embedding, const char* event, const Payload& payload, bool registered) {
    LogLine line(embedding);
    line.Text("component message ").Text(event).Text(", payload ").PageText(payload.text, payload.length);
    line.Text(registered ? ": calling the page's callback" : ": the page registered no callback for it");
}

void LogCallbackFailed(unsigned embedding, const char* event) {
    LogLine(embedding).Text("the page's callback for ").Text(event).Text(" failed (NPN_InvokeDefault answered false)");
}
