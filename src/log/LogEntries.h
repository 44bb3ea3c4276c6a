// The lines the plug-in writes to its log, one function for each kind of
// event. Each is called only while the log is on (LogOn()).
#ifndef NPMORVANE_LOG_ENTRIES_H
#define NPMORVANE_LOG_ENTRIES_H

#include <cstdint>

#include "entry/NpapiRecords.h"
#include "log/Log.h"

struct PluginCreateRecord;
struct Payload;

// "Int32", "String", "null" and so on.
const char* VariantTypeName(const NPVariant& value);

void LogInitialize(const NPNetscapeFuncs* table, NPError answer);
void LogShutdown();

void LogNew(unsigned embedding, const PluginCreateRecord& record);
// `outcome` says what became of the component.
void LogSetWindow(unsigned embedding, const NPWindow& window, const char* outcome);
void LogDestroy(unsigned embedding);

// A page call of a method, with what the check that refused it noted.
void LogMemberCall(unsigned embedding, const char* member, const NPVariant* args, uint32_t argCount, bool answered,
                   bool hasWindow);

// A component message, and whether the page registered a callback for it.
void LogComponentMessage(unsigned embedding, const char* event, const Payload& payload, bool registered);
void LogCallbackFailed(unsigned embedding, const char* event);

#endif
