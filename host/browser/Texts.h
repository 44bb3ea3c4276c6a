// Texts the host's programs make the same way: the folder and the file name
// of a path, and a list of items.
#ifndef MORVANE_HOST_TEXTS_H
#define MORVANE_HOST_TEXTS_H

#include "BrowserAbi.h"

#include <string>
#include <vector>

namespace host {

// The folder of a path, with its separator ("C:\a\" of "C:\a\b.dll").
std::wstring FolderOf(const std::wstring& path);
// What follows the folder ("b.dll").
std::wstring FileNameOf(const std::wstring& path);
// The items with `separator` between them.
std::string Joined(const std::vector<std::string>& items, const char* separator);
// An NPAPI answer by its name ("NPERR_GENERIC_ERROR").
std::string NpErrorName(NPError error);

}  // namespace host

#endif
