#include "PluginFinder.h"

#include "OwnedHandle.h"
#include "WideText.h"

#include <algorithm>

namespace host {

namespace {

const wchar_t RegistryKey[] = L"Software\\MozillaPlugins";

// A REG_SZ or REG_EXPAND_SZ value, expanded; empty when missing.
std::wstring TextValue(HKEY key, const wchar_t* name) {
    DWORD type = 0;
    DWORD size = 0;
    // The first call asks only for type and size in bytes; a value of another type, such as
    // REG_DWORD, counts as missing.
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    // One character more than the data needs, because registry text may be stored without its
    // terminating zero.
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    // If the value has grown since its size was asked, this call fails and the value counts as
    // missing.
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value[0]), &size) != ERROR_SUCCESS)
        return {};
    // Cuts at the first zero, so neither the terminator nor the spare character stays in the path.
    value.resize(wcsnlen(value.c_str(), value.size()));
    if (type == REG_EXPAND_SZ) {
        wchar_t expanded[MAX_PATH * 4];
        DWORD length = ExpandEnvironmentStringsW(value.c_str(), expanded, MAX_PATH * 4);
        // The returned length counts the terminating zero. A result too long for the buffer leaves
        // the text unexpanded.
        if (length > 0 && length <= MAX_PATH * 4)
            value = expanded;
    }
    return value;
}

// The file's full path as the system finds it: ".", "..", either slash,
// short names and links resolved; its full path alone when it cannot be
// opened.
std::wstring ResolvedPath(const std::wstring& path) {
    wchar_t full[MAX_PATH * 4];
    DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH * 4, full, nullptr);
    std::wstring resolved = length > 0 && length < MAX_PATH * 4 ? std::wstring(full) : path;
    HANDLE file = CreateFileW(resolved.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return resolved;
    length = GetFinalPathNameByHandleW(file, full, MAX_PATH * 4, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(file);
    return length > 0 && length < MAX_PATH * 4 ? std::wstring(full) : resolved;
}

// As Windows compares file names: in any case.
bool SameFile(const std::wstring& one, const std::wstring& other) {
    return CompareStringOrdinal(one.c_str(), static_cast<int>(one.size()), other.c_str(),
                                static_cast<int>(other.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

PluginFinder::PluginFinder(std::wstring folder) : folder_(std::move(folder)) {}

std::vector<PluginFile> PluginFinder::Plugins() {
    passedOver_.clear();
    std::vector<PluginFile> found = InFolder();
    for (auto& registered : Registered(HKEY_CURRENT_USER, "HKEY_CURRENT_USER"))
        found.push_back(registered);
    for (auto& registered : Registered(HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"))
        found.push_back(registered);
    // One file is one plug-in, however many places name it; the first place
    // names it, as browsers list it.
    std::vector<PluginFile> plugins;
    std::vector<std::wstring> files;
    for (PluginFile& plugin : found) {
        std::wstring file = ResolvedPath(plugin.path);
        auto same = std::find_if(files.begin(), files.end(),
                                 [&file](const std::wstring& known) { return SameFile(known, file); });
        if (same != files.end()) {
            const PluginFile& first = plugins[static_cast<size_t>(same - files.begin())];
            passedOver_.push_back(Utf8Of(plugin.path) + ", found " + plugin.origin + ", is the file found " +
                                  first.origin + " already");
            continue;
        }
        files.push_back(file);
        plugins.push_back(std::move(plugin));
    }
    return plugins;
}

bool PluginFinder::Find(const std::string& mimeType, PluginFile& found) {
    // Plugins clears and refills passedOver_, so the lines added below come after those of the
    // scan itself. Plug-ins behind the first match get no line.
    for (const PluginFile& plugin : Plugins()) {
        if (plugin.Serves(mimeType)) {
            found = plugin;
            return true;
        }
        std::string served;
        for (const std::string& type : plugin.mimeTypes)
            served += (served.empty() ? "" : ", ") + type;
        passedOver_.push_back(Utf8Of(plugin.path) + ", found " + plugin.origin + ", serves " + served + ", not " +
                              mimeType);
    }
    return false;
}

const std::vector<std::string>& PluginFinder::PassedOver() const { return passedOver_; }

std::string PluginFinder::Places() const {
    std::string registry = "Software\\MozillaPlugins under HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE";
    return folder_.empty() ? registry : "the plug-ins folder " + Utf8Of(folder_) + ", " + registry;
}

std::vector<PluginFile> PluginFinder::InFolder() {
    std::vector<PluginFile> plugins;
    if (folder_.empty())
        return plugins;
    std::wstring folder = folder_;
    // Only this local copy gains the separator; reports show the folder as it was given.
    if (folder.back() != L'\\' && folder.back() != L'/')
        folder += L'\\';
    // Every name, matched here: the system's own wildcard also matches the
    // short 8.3 names, where "*.dll" takes in longer extensions.
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    std::string place = "the plug-ins folder " + Utf8Of(folder_);
    // Asked before the search so that the report can tell a missing folder from a path that is a
    // file and from a folder that cannot be listed.
    DWORD attributes = GetFileAttributesW(folder_.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        passedOver_.push_back(place + (attributes == INVALID_FILE_ATTRIBUTES ? " does not exist" : " is no folder"));
        return plugins;
    }
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        passedOver_.push_back(place + " cannot be read");
        return plugins;
    }
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsPluginFileName(entry.cFileName))
            names.push_back(entry.cFileName);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    // The system lists names in an order that depends on the file system; sorting makes the
    // preference the same on each run. It goes by character code, so NPB.dll comes before npa.dll.
    std::sort(names.begin(), names.end());
    if (names.empty())
        passedOver_.push_back(place + " has no np*.dll file");
    for (const std::wstring& name : names) {
        PluginFile plugin;
        std::string why = ReadPluginFile(folder + name, "in " + place, plugin);
        if (why.empty())
            plugins.push_back(plugin);
        else
            passedOver_.push_back(Utf8Of(folder + name) + " " + why);
    }
    return plugins;
}

std::vector<PluginFile> PluginFinder::Registered(HKEY root, const char* rootName) {
    std::vector<PluginFile> plugins;
    OwnedKey list;
    if (RegOpenKeyExW(root, RegistryKey, 0, KEY_READ, list.Receive()) != ERROR_SUCCESS)
        return plugins;
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
        DWORD length = sizeof name / sizeof name[0];
        LONG answer = RegEnumKeyExW(list.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (answer == ERROR_MORE_DATA)
            continue;
        if (answer != ERROR_SUCCESS)
            break;
        std::wstring path;
        {
            OwnedKey entry;
            if (RegOpenKeyExW(list.Get(), name, 0, KEY_READ, entry.Receive()) != ERROR_SUCCESS)
                continue;
            path = TextValue(entry.Get(), L"Path");
        }
        PluginFile plugin;
        std::string key = std::string(rootName) + "\\Software\\MozillaPlugins\\" + Utf8Of(name);
        if (path.empty()) {
            passedOver_.push_back(key + " has no Path");
            continue;
        }
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
            passedOver_.push_back(key + " names a Path that does not exist: " + Utf8Of(path));
            continue;
        }
        std::string why = ReadPluginFile(path, "registered under " + key, plugin);
        if (why.empty())
            plugins.push_back(plugin);
        else
            passedOver_.push_back(Utf8Of(path) + ", the Path of " + key + ", " + why);
    }
    return plugins;
}

}  // namespace host
