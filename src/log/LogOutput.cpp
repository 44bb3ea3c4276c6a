// The log on Windows: the setting, the file and the debugger. Nothing here
// may harm the browser: a setting that names nothing usable means no log.
#include "log/LogOutput.h"

#include <windows.h>

#include <cstring>
#include <initializer_list>

#include "instance/ModuleState.h"
#include "relay/Decimal.h"

namespace {

// A file that a line would take past this size is renamed to NAME.old and
// started again.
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

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// C:\... or \\server\share\...: a relative path would name a file in
// whatever folder the browser is working in.
bool IsFullPath(const char* path, size_t length) {
    return length >= 3 && ((path[1] == ':' && IsSeparator(path[2])) || (IsSeparator(path[0]) && IsSeparator(path[1])));
}

bool EndsWith(const char* text, size_t length, const char* end, size_t endLength) {
    return length >= endLength && lstrcmpiA(text + length - endLength, end) == 0;
}

// The file at the setting's path, never one that a symbolic link or a
// junction in its place names: the link is opened itself and refused.
HANDLE OpenUnlinked(DWORD access, DWORD disposition) {
    HANDLE opened = CreateFileA(filePath, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    BY_HANDLE_FILE_INFORMATION information;
    if (opened != INVALID_HANDLE_VALUE && (!GetFileInformationByHandle(opened, &information) ||
                                           (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)) {
        CloseHandle(opened);
        SetLastError(ERROR_CANT_ACCESS_FILE);
        opened = INVALID_HANDLE_VALUE;
    }
    return opened;
}

// Appending, so that each line lands at the end whoever wrote before it;
// shared, so that other browser processes write the same file and a full
// one can be renamed while they hold it. A file is made only where no name
// is, so that not even a link to nowhere is followed; the last try is for a
// file that another process made meanwhile.
HANDLE OpenFile() {
    HANDLE opened = INVALID_HANDLE_VALUE;
    for (DWORD disposition : {OPEN_EXISTING, CREATE_NEW, OPEN_EXISTING}) {
        if (opened == INVALID_HANDLE_VALUE) opened = OpenUnlinked(FILE_APPEND_DATA, disposition);
    }
    return opened;
}

// A line of the log's own about its renaming, through `to`: the first of
// the file started again, or the last one that the log writes.
void WriteNote(HANDLE to, DWORD renameError, bool stops, DWORD startError) {
    char note[320];
    size_t length = WriteLogStamp(note);
    const auto add = [&](const char* text) {
        while (*text != '\0') note[length++] = *text++;
    };
    const auto addError = [&](DWORD error) {
        add(" (Windows error ");
        length += WriteUnsigned(note + length, error);
        add(")");
    };
    add("the log reached 1 MB");
    if (renameError != 0) {
        add("; renaming it to .old failed");
        addError(renameError);
    }
    if (stops) {
        add("; starting it again failed");
        addError(startError);
        add(": no more lines until the plug-in is loaded again\r\n");
    } else {
        add(", so it starts again here\r\n");
    }
    DWORD written;
    WriteFile(to, note, static_cast<DWORD>(length), &written, nullptr);
}

// Before a line that would take the file past the limit. When the full file
// cannot be renamed (a folder of that name, a program that holds it without
// letting it be deleted, a path with no room for ".old"), it is emptied in
// place; when that fails too, the log stops, so that it never grows past the
// limit by more than the line that says so.
void StartAgainWhenFull(DWORD length) {
    const DWORD size = GetFileSize(file, nullptr);
    if (size == INVALID_FILE_SIZE || size <= kFileLimit - length) return;
    bool renamed = true;
    bool stops = false;
    DWORD renameError = 0;
    DWORD startError = 0;
    // Another process may have started the file again already; only a full
    // one is renamed.
    WIN32_FILE_ATTRIBUTE_DATA named;
    if (GetFileAttributesExA(filePath, GetFileExInfoStandard, &named) &&
        (named.nFileSizeHigh != 0 || named.nFileSizeLow > kFileLimit - length) &&
        !MoveFileExA(filePath, oldFilePath, MOVEFILE_REPLACE_EXISTING)) {
        renamed = false;
        renameError = GetLastError();
        HANDLE inPlace = OpenUnlinked(GENERIC_WRITE, OPEN_EXISTING);
        stops = inPlace == INVALID_HANDLE_VALUE || !SetEndOfFile(inPlace);
        startError = GetLastError();
        if (inPlace != INVALID_HANDLE_VALUE) CloseHandle(inPlace);
    }
    HANDLE again = stops ? INVALID_HANDLE_VALUE : OpenFile();
    if (again == INVALID_HANDLE_VALUE) {
        if (!stops) startError = GetLastError();
        WriteNote(file, renameError, true, startError);
    }
    CloseHandle(file);
    file = again;
    if (file != INVALID_HANDLE_VALUE && !renamed) WriteNote(file, renameError, false, 0);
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
    if (!IsFullPath(setting, length) || length >= MAX_PATH) return LogDetail::Off;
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
    StartAgainWhenFull(static_cast<DWORD>(length));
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
