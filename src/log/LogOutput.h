// Where the log's lines go: the platform's part of the log. On Windows the
// setting is the environment variable NPMORVANE_LOG, else the value LogFile
// under HKCU\Software\npMorvane, else under HKLM\Software\npMorvane: a full
// path, or "debugger" for OutputDebugStringA; ";calls" at its end adds the
// calls that succeed.
#ifndef NPMORVANE_LOG_OUTPUT_H
#define NPMORVANE_LOG_OUTPUT_H

#include <cstddef>

#include "log/Log.h"

// Reads the setting and opens where the lines go; Off when nothing is set,
// the path is not a full one, or the file cannot be opened or is a link.
LogDetail OpenLogOutput();

// Writes the start of a line: the local time to the millisecond and the
// process and thread ids. Answers its length, at most 64.
size_t WriteLogStamp(char* out);

// Writes one whole line, its end included.
void WriteLogOutput(const char* line, size_t length);

// The full path of the plug-in's DLL, or "" when it cannot be had.
const char* PluginPath();

#endif
