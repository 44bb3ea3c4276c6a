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

std::string NpErrorName(NPError error) {
    switch (error) {
    case NPERR_NO_ERROR:
        return "NPERR_NO_ERROR";
    case NPERR_GENERIC_ERROR:
        return "NPERR_GENERIC_ERROR";
    case NPERR_INVALID_INSTANCE_ERROR:
        return "NPERR_INVALID_INSTANCE_ERROR";
    case NPERR_INVALID_FUNCTABLE_ERROR:
        return "NPERR_INVALID_FUNCTABLE_ERROR";
    case NPERR_MODULE_LOAD_FAILED_ERROR:
        return "NPERR_MODULE_LOAD_FAILED_ERROR";
    case NPERR_OUT_OF_MEMORY_ERROR:
        return "NPERR_OUT_OF_MEMORY_ERROR";
    case NPERR_INCOMPATIBLE_VERSION_ERROR:
        return "NPERR_INCOMPATIBLE_VERSION_ERROR";
    default:
        return "error " + std::to_string(error);
    }
}

}  // namespace host
