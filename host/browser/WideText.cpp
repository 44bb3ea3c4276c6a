/*
 * Each conversion calls the system twice, first for the size and then for the text. Lengths are
 * passed explicitly, so embedded zeros survive; empty or unconvertible text gives an empty string.
 */
#include "WideText.h"

#include <windows.h>

namespace host {

std::string Utf8Of(const std::wstring& text) {
    int length = static_cast<int>(text.size());
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string narrow(size > 0 ? size : 0, '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, &narrow[0], size, nullptr, nullptr);
    return narrow;
}

// Not the inverse of Utf8Of unless the code page is UTF-8.
std::wstring WideOf(const std::string& text) {
    int length = static_cast<int>(text.size());
    int size = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    std::wstring wide(size > 0 ? size : 0, L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_ACP, 0, text.data(), length, &wide[0], size);
    return wide;
}

}  // namespace host
