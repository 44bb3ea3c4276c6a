// The component library, kelvoraDll.dll, taken only from the plug-in's own
// folder: a copy planted in the browser's folder or the current folder must
// never be loaded into the browser.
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
            // The altered search path resolves the library's own imports from
            // its folder, not from the browser's.
            module = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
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
