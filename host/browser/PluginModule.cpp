#include "PluginModule.h"

#include "ConventionCheck.h"
#include "Texts.h"

#include <cstring>

#include <windows.h>

namespace host {

namespace {

// Each DWORD packs two parts, the upper one first: 0x00010002 and 0x00030004 give 1.2.3.4.
FixedVersion Split(DWORD high, DWORD low) {
    return {HIWORD(high), LOWORD(high), HIWORD(low), LOWORD(low)};
}

// The loader has mapped the image, so a relative address plus the base is a usable pointer, with
// no lookup of sections. Null means no module, an entry past the directory count, or an empty
// entry. The headers are read as 32-bit ones, so the DLL has to be a 32-bit image.
const IMAGE_DATA_DIRECTORY* Directory(void* module, int entry) {
    if (!module)
        return nullptr;
    auto* base = static_cast<const unsigned char*>(module);
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    if (nt->OptionalHeader.NumberOfRvaAndSizes <= static_cast<DWORD>(entry))
        return nullptr;
    const IMAGE_DATA_DIRECTORY* directory = &nt->OptionalHeader.DataDirectory[entry];
    return directory->VirtualAddress ? directory : nullptr;
}

// list is the address of a vector, carried through EnumResourceLanguagesW; TRUE keeps the
// enumeration going.
BOOL CALLBACK AddLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR list) {
    reinterpret_cast<std::vector<uint16_t>*>(list)->push_back(language);
    return TRUE;
}

// GetProcAddress gives every export one generic type; going through void*
// says that the caller knows the real signature.
template <typename Function>
Function ExportOf(void* module, const char* name) {
    if (!module)
        return nullptr;
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name)));
}

}  // namespace

PluginModule::PluginModule(const std::wstring& path)
    : path_(path), module_(LoadLibraryW(path.c_str())) {
    // Until Start fills the table its slots read as null, which is what an Embedding tests for.
    std::memset(&functions_, 0, sizeof functions_);
}

PluginModule::~PluginModule() {
    // This only unloads the DLL; NP_Shutdown is left for the caller to run beforehand.
    if (module_)
        FreeLibrary(static_cast<HMODULE>(module_));
}

std::wstring PluginModule::BesideProgram(const wchar_t* fileName) {
    wchar_t program[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    return FolderOf(std::wstring(program, length)) + fileName;
}

const std::wstring& PluginModule::Path() const { return path_; }

bool PluginModule::IsLoaded() const { return module_ != nullptr; }

void* PluginModule::Handle() const { return module_; }

std::string PluginModule::VersionString(const char* item) const { return VersionResource(path_).String(item); }

std::string PluginModule::MimeType() const { return VersionString("MIMEType"); }

std::vector<VersionTranslation> PluginModule::Translations() const { return VersionResource(path_).Translations(); }

FixedVersion PluginModule::FileVersion() const {
    VS_FIXEDFILEINFO fixed = VersionResource(path_).Fixed();
    return Split(fixed.dwFileVersionMS, fixed.dwFileVersionLS);
}

FixedVersion PluginModule::ProductVersion() const {
    VS_FIXEDFILEINFO fixed = VersionResource(path_).Fixed();
    return Split(fixed.dwProductVersionMS, fixed.dwProductVersionLS);
}

std::vector<uint16_t> PluginModule::VersionResourceLanguages() const {
    std::vector<uint16_t> languages;
    // Type 16 is RT_VERSION, and name 1 is VS_VERSION_INFO.
    if (module_)
        EnumResourceLanguagesW(static_cast<HMODULE>(module_), MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1),
                               AddLanguage, reinterpret_cast<LONG_PTR>(&languages));
    return languages;
}

std::vector<std::string> PluginModule::ExportNames() const {
    std::vector<std::string> names;
    const IMAGE_DATA_DIRECTORY* directory = Directory(module_, IMAGE_DIRECTORY_ENTRY_EXPORT);
    if (!directory)
        return names;
    auto* base = static_cast<const unsigned char*>(module_);
    auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory->VirtualAddress);
    auto* nameTable = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    // Lists names only, so a function exported just by ordinal is missing here but counted by
    // ExportedFunctionCount.
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        names.emplace_back(reinterpret_cast<const char*>(base + nameTable[i]));
    return names;
}

size_t PluginModule::ExportedFunctionCount() const {
    const IMAGE_DATA_DIRECTORY* directory = Directory(module_, IMAGE_DIRECTORY_ENTRY_EXPORT);
    if (!directory)
        return 0;
    auto* base = static_cast<const unsigned char*>(module_);
    auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory->VirtualAddress);
    auto* addresses = reinterpret_cast<const DWORD*>(base + exports->AddressOfFunctions);
    size_t count = 0;
    // The table has one slot for each ordinal in its range, and a gap holds zero. Ordinals 1, 2
    // and 5 make five slots, of which three are counted.
    for (DWORD i = 0; i < exports->NumberOfFunctions; ++i)
        count += addresses[i] != 0;
    return count;
}

std::vector<std::string> PluginModule::ImportedDlls() const {
    std::vector<std::string> names;
    const IMAGE_DATA_DIRECTORY* directory = Directory(module_, IMAGE_DIRECTORY_ENTRY_IMPORT);
    if (!directory)
        return names;
    auto* base = static_cast<const unsigned char*>(module_);
    // The directory gives no count of DLLs; a descriptor with a zero Name ends the array.
    for (auto* import = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory->VirtualAddress);
         import->Name != 0; ++import)
        names.emplace_back(reinterpret_cast<const char*>(base + import->Name));
    return names;
}

NPError PluginModule::GetEntryPoints(NPPluginFuncs* functions) const {
    auto entry = ExportOf<NP_GetEntryPointsFunc>(module_, "NP_GetEntryPoints");
    return entry ? CallStdcall("NP_GetEntryPoints", entry, functions) : NPERR_GENERIC_ERROR;
}

NPError PluginModule::Initialize(NPNetscapeFuncs* browserFunctions) const {
    auto entry = ExportOf<NP_InitializeFunc>(module_, "NP_Initialize");
    return entry ? CallStdcall("NP_Initialize", entry, browserFunctions) : NPERR_GENERIC_ERROR;
}

NPError PluginModule::Shutdown() const {
    auto entry = ExportOf<NP_ShutdownFunc>(module_, "NP_Shutdown");
    return entry ? CallStdcall("NP_Shutdown", entry) : NPERR_GENERIC_ERROR;
}

NPError PluginModule::Start(NPNetscapeFuncs* browserFunctions) {
    // Cleared again so that a second Start keeps no pointers from the first. The size goes in
    // before the call, as it tells the plug-in how much room the table has.
    std::memset(&functions_, 0, sizeof functions_);
    functions_.size = sizeof functions_;
    NPError answer = GetEntryPoints(&functions_);
    // The browser's table is handed over only after the entry points were obtained; otherwise
    // their error is the answer.
    return answer != NPERR_NO_ERROR ? answer : Initialize(browserFunctions);
}

const NPPluginFuncs& PluginModule::Functions() const { return functions_; }

}  // namespace host
