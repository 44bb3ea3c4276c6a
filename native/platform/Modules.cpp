// Modules as shared objects of the dynamic loader. Wide paths hold one code
// point per character; a byte of a file name that is not UTF-8 travels as
// U+DC80 + byte, so every name reads back exactly as it was.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kEscapedByte = 0xDC80;

void AppendUtf8(std::string& text, uint32_t point) {
    if (point >= kEscapedByte && point <= kEscapedByte + 0x7f) {
        text += static_cast<char>(0x80 + (point - kEscapedByte));
    } else if (point < 0x80) {
        text += static_cast<char>(point);
    } else if (point < 0x800) {
        text += static_cast<char>(0xC0 | point >> 6);
        text += static_cast<char>(0x80 | (point & 0x3f));
    } else if (point < 0x10000) {
        text += static_cast<char>(0xE0 | point >> 12);
        text += static_cast<char>(0x80 | (point >> 6 & 0x3f));
        text += static_cast<char>(0x80 | (point & 0x3f));
    } else {
        text += static_cast<char>(0xF0 | point >> 18);
        text += static_cast<char>(0x80 | (point >> 12 & 0x3f));
        text += static_cast<char>(0x80 | (point >> 6 & 0x3f));
        text += static_cast<char>(0x80 | (point & 0x3f));
    }
}

std::string Utf8Of(const wchar_t* wide) {
    std::string text;
    for (; *wide != 0; ++wide) AppendUtf8(text, static_cast<uint32_t>(*wide));
    return text;
}

std::wstring WideOf(const std::string& text) {
    std::wstring wide;
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    size_t at = 0;
    while (at < text.size()) {
        const unsigned char lead = byte(at);
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        bool whole = length != 0 && at + length <= text.size();
        uint32_t point = length == 1 ? lead : lead & (0x7f >> length);
        for (size_t i = 1; whole && i < length; ++i) {
            whole = (byte(at + i) & 0xC0) == 0x80;
            point = point << 6 | (byte(at + i) & 0x3f);
        }
        // A surrogate is no character; taking one would clash with the escapes.
        if (!whole || (point >= 0xD800 && point <= 0xDFFF)) {
            wide += static_cast<wchar_t>(kEscapedByte + (lead & 0x7f));
            ++at;
        } else {
            wide += static_cast<wchar_t>(point);
            at += length;
        }
    }
    return wide;
}

std::string ProgramPath() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    return length > 0 && static_cast<size_t>(length) < sizeof path ? std::string(path, static_cast<size_t>(length))
                                                                   : std::string();
}

std::string PathOf(HMODULE module) {
    if (module == nullptr) return ProgramPath();
    link_map* map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return std::string();
    // The program itself has no name in the loader's list.
    if (map->l_name == nullptr || map->l_name[0] == 0) return ProgramPath();
    return map->l_name;
}

}  // namespace

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
    // Looking a module up must not keep it loaded: the reference that
    // RTLD_NOLOAD adds is given back at once.
    void* handle = dlopen(moduleName, RTLD_LAZY | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return static_cast<HMODULE>(handle);
}

DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR path, DWORD size) {
    const std::wstring name = WideOf(PathOf(module));
    if (name.empty() || size == 0) return 0;
    // A name that does not fit is cut to size - 1 characters and the whole
    // size is answered, so that the caller can tell.
    const DWORD length = name.size() < size ? static_cast<DWORD>(name.size()) : size - 1;
    name.copy(path, length);
    path[length] = 0;
    return name.size() < size ? length : size;
}

HMODULE WINAPI LoadLibraryExW(LPCWSTR path, HANDLE, DWORD) {
    if (path == nullptr) return nullptr;
    return static_cast<HMODULE>(dlopen(Utf8Of(path).c_str(), RTLD_NOW | RTLD_LOCAL));
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
    if (module == nullptr || name == nullptr) return nullptr;
    return reinterpret_cast<FARPROC>(dlsym(module, name));
}

DWORD WINAPI GetLastError() { return 0; }

DWORD WINAPI FormatMessageA(DWORD, const void*, DWORD, DWORD, LPSTR buffer, DWORD size, void*) {
    const char* why = dlerror();
    if (why == nullptr || size == 0) return 0;
    const size_t length = std::min<size_t>(std::strlen(why), size - 1);
    std::memcpy(buffer, why, length);
    buffer[length] = '\0';
    return static_cast<DWORD>(length);
}

int WINAPI WideCharToMultiByte(UINT, DWORD, LPCWSTR wide, int, LPSTR narrow, int narrowSize, LPCSTR, int*) {
    const std::string text = Utf8Of(wide);
    if (narrowSize <= 0 || text.size() >= static_cast<size_t>(narrowSize)) return 0;
    std::memcpy(narrow, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size() + 1);
}
