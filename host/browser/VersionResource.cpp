/*
 * Reads a file's version block into info_ once, in the constructor, and answers the later queries
 * from that memory without going back to the file. An empty info_ is the one sign that there is
 * nothing to query, and each query tests it before calling VerQueryValueW. That function hands out
 * pointers into the block, so results are copied before they are returned.
 */
#include "VersionResource.h"

#include "WideText.h"

#include <cstring>

namespace host {

VersionResource::VersionResource(const std::wstring& path) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    info_.resize(size);
    // The buffer already has its full size here, so a failed read must empty it, or Exists would
    // answer true for a block of zeros.
    if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, info_.data()))
        info_.clear();
}

bool VersionResource::Exists() const { return !info_.empty(); }

std::string VersionResource::String(const char* item) const {
    if (info_.empty())
        return {};
    // The block name is fixed: strings stored under another translation are not found, even when
    // Translations lists it.
    std::wstring query = L"\\StringFileInfo\\040904e4\\";
    // Widens char by char, which is right for ASCII item names only.
    query.append(item, item + std::strlen(item));
    void* value = nullptr;
    UINT length = 0;
    // VerQueryValueW takes a non-const block but only reads it.
    void* block = const_cast<unsigned char*>(info_.data());
    if (!VerQueryValueW(block, query.c_str(), &value, &length) || !value)
        return {};
    auto* text = static_cast<const wchar_t*>(value);
    // The length counts the terminating zero where there is one.
    return Utf8Of(std::wstring(text, wcsnlen(text, length)));
}

std::vector<VersionTranslation> VersionResource::Translations() const {
    std::vector<VersionTranslation> translations;
    void* value = nullptr;
    UINT length = 0;
    void* block = const_cast<unsigned char*>(info_.data());
    if (info_.empty() || !VerQueryValueW(block, L"\\VarFileInfo\\Translation", &value, &length))
        return translations;
    auto* pairs = static_cast<const WORD*>(value);
    // The length is in bytes and a translation takes two WORDs. 8 bytes give 4 WORDs and two
    // pairs; 6 bytes give 3 WORDs and one pair, the odd WORD being dropped.
    for (UINT i = 0; i + 1 < length / sizeof(WORD); i += 2)
        translations.push_back({pairs[i], pairs[i + 1]});
    return translations;
}

VS_FIXEDFILEINFO VersionResource::Fixed() const {
    VS_FIXEDFILEINFO fixed = {};
    void* value = nullptr;
    UINT length = 0;
    void* block = const_cast<unsigned char*>(info_.data());
    if (!info_.empty() && VerQueryValueW(block, L"\\", &value, &length) && length >= sizeof fixed)
        std::memcpy(&fixed, value, sizeof fixed);
    return fixed;
}

}  // namespace host
