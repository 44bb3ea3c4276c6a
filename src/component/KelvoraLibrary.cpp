// The component library, kelvoraDll.dll, taken only from the plug-in's own
// folder: a copy planted in the browser's folder or the current folder must
// never be loaded into the browser, nor a planted copy of a DLL it imports.
#include <windows.h>

#include "component/ComponentSource.h"
#include "instance/ModuleState.h"
#include "log/Log.h"

namespace {

typedef TimelineComponent*(__cdecl* GetModuleFunction)();
typedef int(__cdecl* ReleaseModuleFunction)(TimelineComponent*);

// The longest path the system accepts.
constexpr DWORD kLongestPath = 32768;

// Writes the library's full path into `path`; false when it does not fit.
bool LibraryPathBesidePlugin(wchar_t (&path)[kLongestPath]) {
    static const wchar_t kLibraryName[] = L"kelvoraDll.dll";
    HMODULE plugin = static_cast<HMODULE>(PluginModuleState().moduleHandle);
    const DWORD length = GetModuleFileNameW(plugin, path, kLongestPath);
    if (length == 0 || length >= kLongestPath) return false;
    DWORD folderEnd = length;
    while (folderEnd > 0 && path[folderEnd - 1] != L'\\' && path[folderEnd - 1] != L'/') --folderEnd;
    if (folderEnd == 0 || folderEnd + sizeof(kLibraryName) / sizeof(wchar_t) > kLongestPath) return false;
    for (size_t i = 0; i < sizeof(kLibraryName) / sizeof(wchar_t); ++i) path[folderEnd + i] = kLibraryName[i];
    return true;
}

// How the library's own imports are searched for. Where KERNEL32 has
// AddDllDirectory, the system knows the search flags: the library's folder
// and the system folders only. Elsewhere (XP, Vista and 7 without that
// update) the flags would make the load fail; the altered search path is the
// best those systems offer: the library's folder first, but after the system
// folders also the current folder and PATH.
DWORD ImportSearchFlags() {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (kernel != nullptr && GetProcAddress(kernel, "AddDllDirectory") != nullptr)
        return LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;
    return LOAD_WITH_ALTERED_SEARCH_PATH;
}

const char* FlagsName(DWORD flags) {
    return flags == LOAD_WITH_ALTERED_SEARCH_PATH ? "LOAD_WITH_ALTERED_SEARCH_PATH"
                                                  : "LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS";
}

// The lines of the library's loading, for the embedding whose window is
// being set.
void LogLoad(const wchar_t* path, DWORD flags, HMODULE module, DWORD error) {
    char narrow[MAX_PATH * 2];
    if (WideCharToMultiByte(CP_ACP, 0, path, -1, narrow, sizeof narrow, nullptr, nullptr) == 0) narrow[0] = '\0';
    LogLine line(LogEmbeddingScope::Current());
    line.Text("loading the component library ").Text(narrow).Text(" with ").Text(FlagsName(flags));
    if (module != nullptr) {
        line.Text(": loaded");
        return;
    }
    char message[256];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                  message, sizeof message, nullptr);
    // The system's message ends in a line break of its own.
    while (length > 0 && (message[length - 1] == '\r' || message[length - 1] == '\n' || message[length - 1] == ' '))
        --length;
    message[length] = '\0';
    line.Text(": failed, Windows error ").Number(error).Text(length > 0 ? " (" : "").Text(message);
    line.Text(length > 0 ? ")" : "");
}

void LogMissingExport(const char* name) {
    LogLine(LogEmbeddingScope::Current()).Text("the component library has no ").Text(name).Text(" function");
}

class KelvoraLibrary : public ComponentSource {
public:
    TimelineComponent* GetComponent() override {
        if (!Load()) return nullptr;
        TimelineComponent* const component = getModule();
        if (component == nullptr && LogOn()) LogLine(LogEmbeddingScope::Current()).Text("GetKelvoraModule answered null");
        return component;
    }

    void ReleaseComponent(TimelineComponent* component) override {
        if (releaseModule != nullptr) releaseModule(component);
    }

private:
    bool Load() {
        if (getModule != nullptr && releaseModule != nullptr) return true;
        if (module == nullptr) {
            static wchar_t path[kLongestPath];
            if (!LibraryPathBesidePlugin(path)) {
                if (LogOn())
                    LogLine(LogEmbeddingScope::Current()).Text("the plug-in's own path is too long to load the component beside it");
                return false;
            }
            const DWORD flags = ImportSearchFlags();
            module = LoadLibraryExW(path, nullptr, flags);
            if (LogOn()) LogLoad(path, flags, module, module == nullptr ? GetLastError() : 0);
            if (module == nullptr) return false;
        }
        getModule = reinterpret_cast<GetModuleFunction>(
            reinterpret_cast<void*>(GetProcAddress(module, "GetKelvoraModule")));
        releaseModule = reinterpret_cast<ReleaseModuleFunction>(
            reinterpret_cast<void*>(GetProcAddress(module, "ReleaseKelvoraModule")));
        if (LogOn() && getModule == nullptr) LogMissingExport("GetKelvoraModule");
        if (LogOn() && releaseModule == nullptr) LogMissingExport("ReleaseKelvoraModule");
        return getModule != nullptr && releaseModule != nullptr;
    }

    HMODULE module = nullptr;
    GetModuleFunction getModule = nullptr;
    ReleaseModuleFunction releaseModule = nullptr;
};

}  // namespace

ComponentSource& LibraryComponentSource() {
    static KelvoraLibrary library;
    return library;
}
