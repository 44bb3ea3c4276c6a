#include "PluginListing.h"

#include "VersionResource.h"
#include "WideText.h"

namespace host {

namespace {

std::vector<std::string> Split(const std::string& item) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t bar = item.find('|', start);
        parts.push_back(item.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            return parts;
        start = bar + 1;
    }
}

}  // namespace

PluginListing ListingOf(const PluginFile& file) {
    VersionResource version(file.path);
    std::string path = Utf8Of(file.path);
    VS_FIXEDFILEINFO fixed = version.Fixed();
    PluginListing listing;
    listing.name = file.productName;
    listing.description = file.description;
    listing.filename = path.substr(path.find_last_of("\\/") + 1);
    listing.version = std::to_string(HIWORD(fixed.dwFileVersionMS)) + "." +
                      std::to_string(LOWORD(fixed.dwFileVersionMS)) + "." +
                      std::to_string(HIWORD(fixed.dwFileVersionLS)) + "." + std::to_string(LOWORD(fixed.dwFileVersionLS));
    std::vector<std::string> descriptions = Split(version.String("FileOpenName"));
    std::vector<std::string> suffixes = Split(version.String("FileExtents"));
    for (size_t i = 0; i < file.mimeTypes.size(); ++i)
        listing.types.push_back({file.mimeTypes[i], i < descriptions.size() ? descriptions[i] : "",
                                 i < suffixes.size() ? suffixes[i] : ""});
    return listing;
}

}  // namespace host
