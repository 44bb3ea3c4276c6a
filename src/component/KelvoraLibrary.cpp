// The component library, kelvoraDll.dll, taken only from the plug-in's own
// folder: a copy planted in the browser's folder or the current folder must
// never be loaded into the browser, nor a planted copy of a DLL it imports.
#include <windows.h>

#include "component/ComponentSource.h"
#include "instance/ModuleState.h"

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

class KelvoraLibrary : public ComponentSource {
public:
    TimelineComponent* GetComponent() override {
        if (!Load()) return nullptr;
        return getModule();
    }

    void ReleaseComponent(TimelineComponent* component) override {
        if (releaseModule != nullptr) releaseModule(component);
    }

private:
    bool Load() {
        if (getModule != nullptr && releaseModule != nullptr) return true;
        if (module == nullptr) {
            static wchar_t path[kLongestPath];
            if (!LibraryPathBesidePlugin(path)) return false;
            module = LoadLibraryExW(path, nullptr, ImportSearchFlags());
            if (module == nullptr) return false;
        }
        getModule = reinterpret_cast<GetModuleFunction>(
            reinterpret_cast<void*>(GetProcAddress(module, "GetKelvoraModule")));
        releaseModule = reinterpret_cast<ReleaseModuleFunction>(
            reinterpret_cast<void*>(GetProcAddress(module, "ReleaseKelvoraModule")));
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
