#include "Texts.h"

namespace host {

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/") + 1); }

std::wstring FileNameOf(const std::wstring& path) { return path.substr(path.find_last_of(L"\\/") + 1); }

std::string Joined(const std::vector<std::string>& items, const char* separator) {
    std::string list;
    for (const std::string& item : items)
        list += (list.empty() ? "" : separator) + item;
    return list;
}

}  // namespace host
