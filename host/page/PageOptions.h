// What the command line asks of a run of the page host.
#ifndef MORVANE_HOST_PAGE_OPTIONS_H
#define MORVANE_HOST_PAGE_OPTIONS_H

#include "NumberRule.h"

#include <string>
#include <vector>

namespace host {

// The type under which the page embeds the plug-in.
constexpr char PageMimeType[] = "application/grid-plugin-version-1.0.0.1";

struct PageOptions {
    NumberMode numbers = NumberMode::Int32WhenIntegral;
    // Empty: no folder is searched, only the registered plug-ins count.
    std::wstring pluginsFolder;
    unsigned timeoutSeconds = 30;
    bool tap = false;
    bool trace = false;
    // Turn the plug-in's diagnostic log on for the run, and print its lines
    // after the run's own.
    bool log = false;
    std::vector<std::string> pages;
    // An HTML page's document, as script/html-document writes it; when
    // given, the run is that page's instead of the files'.
    std::string document;
};

}  // namespace host

#endif
