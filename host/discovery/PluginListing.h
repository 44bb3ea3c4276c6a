// What navigator.plugins shows of a plug-in, read from its version resource
// as Firefox reads it: the name, description, file name and version, and
// each MIME type with its description and suffixes.
#ifndef MORVANE_HOST_PLUGIN_LISTING_H
#define MORVANE_HOST_PLUGIN_LISTING_H

#include "PluginFile.h"

#include <string>
#include <vector>

namespace host {

// The type under which pages embed the plug-in (the build's product facts).
constexpr char PageMimeType[] = PRODUCT_MIME_TYPE;

struct ListedType {
    std::string type;
    std::string description;
    std::string suffixes;
};

struct PluginListing {
    std::string name;
    std::string description;
    std::string filename;
    std::string version;
    std::vector<ListedType> types;
};

PluginListing ListingOf(const PluginFile& file);

}  // namespace host

#endif
