// The log on the native build: always off, as the native tests and
// benchmarks have no administrator to turn it on. The log's lines are tested
// on Windows, with the DLL.
#include "log/LogOutput.h"

LogDetail OpenLogOutput() { return LogDetail::Off; }

size_t WriteLogStamp(char*) { return 0; }

void WriteLogOutput(const char*, size_t) {}

const char* PluginPath() { return ""; }
