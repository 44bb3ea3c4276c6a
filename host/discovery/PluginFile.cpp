/*
 * Judges a DLL by reading it, never by loading it. ReadPluginFile takes the PE header first, then
 * the version resource, and stops at the first failure. The reason it returns is worded to follow
 * the file's name in a report line.
 */
#include "PluginFile.h"

#include "PeMachine.h"
#include "VersionResource.h"

#include <cwctype>

namespace host {

// An exact match: case counts, and so would any parameters after the type.
bool PluginFile::Serves(const std::string& mimeType) const {
    for (const std::string& served : mimeTypes)
        if (served == mimeType)
            return true;
    return false;
}

bool IsPluginFileName(const std::wstring& name) {
    std::wstring lower;
    for (wchar_t c : name)
        lower += static_cast<wchar_t>(std::towlower(c));
    // Six characters are "np" and ".dll" with nothing between, so prefix and suffix cannot overlap
    // and the subtraction cannot wrap.
    return lower.size() >= 6 && lower.compare(0, 2, L"np") == 0 && lower.compare(lower.size() - 4, 4, L".dll") == 0;
}

std::vector<std::string> SplitMimeTypes(const std::string& item) {
    std::vector<std::string> types;
    size_t start = 0;
    // Empty parts are dropped: "a/b||c/d" gives a/b and c/d. After the last part, start becomes
    // size + 1 and ends the loop.
    while (start <= item.size()) {
        size_t end = item.find('|', start);
        if (end == std::string::npos)
            end = item.size();
        if (end > start)
            types.push_back(item.substr(start, end - start));
        start = end + 1;
    }
    return types;
}

std::string ReadPluginFile(const std::wstring& path, const std::string& origin, PluginFile& file) {
    PeHeader header = ReadPeHeader(path);
    switch (header.kind) {
    case PeHeader::Kind::Unreadable:
        return "cannot be read";
    case PeHeader::Kind::NotPe:
        return "is no PE image";
    case PeHeader::Kind::Image:
        break;
    }
    if (header.machine != PeMachineI386)
        return "is built for " + PeMachineName(header.machine) + ", not for i386";
    if (header.sectionsEnd > header.fileSize)
        return "is cut short: it has " + std::to_string(header.fileSize) + " bytes, its sections need " +
               std::to_string(header.sectionsEnd);
    VersionResource version(path);
    std::vector<std::string> types = SplitMimeTypes(version.String("MIMEType"));
    if (types.empty())
        return "has no MIMEType in its version resource";
    // Filled only once every check has passed, so a refused file leaves the caller's object
    // untouched.
    file.path = path;
    file.origin = origin;
    file.mimeTypes = types;
    file.productName = version.String("ProductName");
    file.description = version.String("FileDescription");
    return {};
}

}  // namespace host
