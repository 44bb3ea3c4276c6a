/*
 * Composes the log's text, one line for each event, and puts the browser's types and error codes
 * into words. An entry function starts a LogLine with the embedding's number, or 0 where the line
 * belongs to the whole module, and passes it to small helpers that append to it in reading order.
 * A page call that failed gets its explanation from the Refusal noted before its entry runs.
 */
#include "log/LogEntries.h"

#include "entry/PluginInstanceBase.h"
#include "log/LogOutput.h"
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

// A Double as its whole part and three decimals, truncated; enough to tell
// what the page passed.
void AddDouble(LogLine& line, double value) {
    // Written as a negated range so that NaN, which fails both comparisons, leaves here too, as
    // the infinities do. Converting a double outside int64_t's range is undefined; the bound keeps
    // the casts below well inside it.
    if (!(value > -1e15 && value < 1e15)) {
        line.Text("a Double beyond 10^15");
        return;
    }
    // Kept apart from the digits because -0.5 has a whole part of 0, which cannot carry the sign.
    const bool negative = value < 0;
    const double magnitude = negative ? -value : value;
    const int64_t whole = static_cast<int64_t>(magnitude);
    // For -2.0456 the whole part is 2 and this gives 45; the padding below then adds one zero, for
    // "-2.045".
    const int64_t thousandths = static_cast<int64_t>((magnitude - static_cast<double>(whole)) * 1000);
    if (negative) line.Text("-");
    line.Number(whole).Text(".");
    if (thousandths < 100) line.Text(thousandths < 10 ? "00" : "0");
    line.Number(thousandths);
}

void AddArgument(LogLine& line, const NPVariant& value) {
    line.Text(VariantTypeName(value));
    switch (value.type) {
    case NPVariantType_Bool:
        line.Text(value.value.boolValue ? " true" : " false");
        break;
    case NPVariantType_Int32:
        line.Text(" ").Number(value.value.intValue);
        break;
    case NPVariantType_Double:
        line.Text(" ");
        AddDouble(line, value.value.doubleValue);
        break;
    case NPVariantType_String:
        // NPAPI strings need not end in a zero, so the length goes along with the characters.
        line.Text(" ").PageText(value.value.stringValue.UTF8Characters, value.value.stringValue.UTF8Length);
        break;
    default:
        break;
    }
}

void AddArguments(LogLine& line, const NPVariant* args, uint32_t argCount) {
    line.Text("(");
    for (uint32_t i = 0; i < argCount; ++i) {
        if (i != 0) line.Text(", ");
        AddArgument(line, args[i]);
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
    // A null argn leaves just the count in the line; a null argv still lets the names through.
    for (int i = 0; i < record.argc && record.argn != nullptr; ++i) {
        line.Text(i == 0 ? ": " : ", ").PageText(record.argn[i]).Text("=");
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
    // Runs ahead of the early return, so the noted refusal is fetched on every call, even one that
    // succeeds and leaves no line.
    const Refusal refusal = TakeRefusal();
    if (answered && !LogCalls()) return;
    LogLine line(embedding);
    line.Text(member);
    if (answered) {
        AddArguments(line, args, argCount);
        line.Text(" succeeded");
        return;
    }
    line.Text(": ");
    // A missing window outranks any noted refusal. Next, an expected type with nothing given means
    // too few arguments, as in "argument 2 is missing (1 was given)"; with a given type it means a
    // wrong one. A refusal without an expected type falls back to its reason, if it has one.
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
