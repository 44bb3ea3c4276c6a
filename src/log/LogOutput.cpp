// The log on Windows: the setting, the file and the debugger. Nothing here
// may harm the browser: a setting that names nothing usable means no log.
#include "log/LogOutput.h"

#include <windows.h>

#include <cstring>

#include "instance/ModuleState.h"
#include "relay/Decimal.h"

namespace {

// A file that reaches this size is renamed to NAME.old and started again.
constexpr DWORD kFileLimit = 1024 * 1024;
constexpr char kCallsSuffix[] = ";calls";

char filePath[MAX_PATH];
char oldFilePath[MAX_PATH + 4];
bool toDebugger = false;
HANDLE file = INVALID_HANDLE_VALUE;
// Taken by every process that writes the file around each line and each
// renaming: not every system appends each write whole at the end when
// several processes write at once.
HANDLE writers = nullptr;

bool Fits(DWORD length, DWORD size) { return length > 0 && length < size; }

// A 32-bit process reads the 32-bit view of the registry (Wow6432Node on
// 64-bit Windows) by itself.
bool ReadRegistrySetting(HKEY hive, char* out, DWORD size) {
    HKEY key;
    if (RegOpenKeyExA(hive, "Software\\npMorvane", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    char value[MAX_PATH + sizeof kCallsSuffix];
    DWORD type = 0;
    DWORD bytes = sizeof value - 1;
    const LONG status = RegQueryValueExA(key, "LogFile", nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
    // A stored value need not end in a zero.
    value[bytes] = '\0';
    if (type == REG_EXPAND_SZ) return Fits(ExpandEnvironmentStringsA(value, out, size), size + 1) && out[0] != '\0';
    const DWORD length = static_cast<DWORD>(std::strlen(value)) + 1;
    if (!Fits(length, size + 1)) return false;
    std::memcpy(out, value, length);
    return true;
}

// The environment variable, where it is set, decides alone: one too long
// for a path means no log, not the registry's.
bool ReadSetting(char* out, DWORD size) {
    const DWORD length = GetEnvironmentVariableA("NPMORVANE_LOG", out, size);
    if (length != 0) return Fits(length, size);
    return ReadRegistrySetting(HKEY_CURRENT_USER, out, size) || ReadRegistrySetting(HKEY_LOCAL_MACHINE, out, size);
}

bool EndsWith(const char* text, size_t length, const char* end, size_t endLength) {
    return length >= endLength && lstrcmpiA(text + length - endLength, end) == 0;
}

// Appending, so that each line lands at the end whoever wrote before it;
// shared, so that other browser processes write the same file and a full
// one can be renamed while they hold it.
HANDLE OpenFile() {
    return CreateFileA(filePath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void StartAgainWhenFull() {
    const DWORD size = GetFileSize(file, nullptr);
    if (size == INVALID_FILE_SIZE || size < kFileLimit) return;
    CloseHandle(file);
    // Another process may have started the file again already; only a full
    // one is renamed.
    WIN32_FILE_ATTRIBUTE_DATA named;
    if (GetFileAttributesExA(filePath, GetFileExInfoStandard, &named) &&
        (named.nFileSizeHigh != 0 || named.nFileSizeLow >= kFileLimit))
        MoveFileExA(filePath, oldFilePath, MOVEFILE_REPLACE_EXISTING);
    file = OpenFile();
}

// One name for everyone who writes the file, whatever case its path is
// written in; a mutex's name may hold no "\\".
HANDLE WritersOf(const char* path) {
    uint32_t hash = 2166136261u;
    for (const char* at = path; *at != '\0'; ++at) {
        const char c = *at >= 'a' && *at <= 'z' ? static_cast<char>(*at - 'a' + 'A') : *at;
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    char name[32] = "npMorvane.log.";
    for (int i = 0; i < 8; ++i) name[14 + i] = "0123456789ABCDEF"[(hash >> (28 - 4 * i)) & 0xF];
    return CreateMutexA(nullptr, FALSE, name);
}

char* WritePadded(char* out, uint32_t value, size_t width) {
    char digits[10];
    const size_t length = WriteUnsigned(digits, value);
    for (size_t i = length; i < width; ++i) *out++ = '0';
    std::memcpy(out, digits, length);
    return out + length;
}

}  // namespace

LogDetail OpenLogOutput() {
    char setting[MAX_PATH + sizeof kCallsSuffix];
    if (!ReadSetting(setting, sizeof setting)) return LogDetail::Off;
    size_t length = std::strlen(setting);
    LogDetail detail = LogDetail::Problems;
    if (EndsWith(setting, length, kCallsSuffix, sizeof kCallsSuffix - 1)) {
        detail = LogDetail::Calls;
        length -= sizeof kCallsSuffix - 1;
        setting[length] = '\0';
    }
    if (lstrcmpiA(setting, "debugger") == 0) {
        toDebugger = true;
        return detail;
    }
    if (length == 0 || length >= MAX_PATH) return LogDetail::Off;
    std::memcpy(filePath, setting, length + 1);
    std::memcpy(oldFilePath, setting, length);
    std::memcpy(oldFilePath + length, ".old", 5);
    file = OpenFile();
    if (file == INVALID_HANDLE_VALUE) return LogDetail::Off;
    writers = WritersOf(filePath);
    return detail;
}

size_t WriteLogStamp(char* out) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char* at = WritePadded(out, now.wYear, 4);
    *at++ = '-';
    at = WritePadded(at, now.wMonth, 2);
    *at++ = '-';
    at = WritePadded(at, now.wDay, 2);
    *at++ = ' ';
    at = WritePadded(at, now.wHour, 2);
    *at++ = ':';
    at = WritePadded(at, now.wMinute, 2);
    *at++ = ':';
    at = WritePadded(at, now.wSecond, 2);
    *at++ = '.';
    at = WritePadded(at, now.wMilliseconds, 3);
    std::memcpy(at, " [process ", 10);
    at += WriteUnsigned(at + 10, GetCurrentProcessId()) + 10;
    std::memcpy(at, ", thread ", 9);
    at += WriteUnsigned(at + 9, GetCurrentThreadId()) + 9;
    std::memcpy(at, "] ", 2);
    return static_cast<size_t>(at + 2 - out);
}

void WriteLogOutput(const char* line, size_t length) {
    if (toDebugger) {
        OutputDebugStringA(line);
        return;
    }
    if (file == INVALID_HANDLE_VALUE) return;
    // A writer that does not give the file back within a second is not
    // waited for longer: the line is written all the same.
    const bool held = writers != nullptr && WaitForSingleObject(writers, 1000) != WAIT_TIMEOUT;
    StartAgainWhenFull();
    DWORD written;
    if (file != INVALID_HANDLE_VALUE) WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
    if (held) ReleaseMutex(writers);
}

const char* PluginPath() {
    static char path[MAX_PATH];
    HMODULE plugin = static_cast<HMODULE>(PluginModuleState().moduleHandle);
    const DWORD length = GetModuleFileNameA(plugin, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) path[0] = '\0';
    return path;
}
