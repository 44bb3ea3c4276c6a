// Finds the plug-in for a MIME type as a Windows browser does: the np*.dll
// files of its plug-ins folder first, then the DLLs named by the Path value
// of each key under Software\MozillaPlugins, in HKEY_CURRENT_USER and then
// in HKEY_LOCAL_MACHINE (the 32-bit view, which a 32-bit process reads).
#ifndef MORVANE_HOST_PLUGIN_FINDER_H
#define MORVANE_HOST_PLUGIN_FINDER_H

#include "PluginFile.h"

#include <windows.h>

#include <string>
#include <vector>

namespace host {

class PluginFinder {
public:
    // An empty folder name scans no folder: only registered plug-ins count.
    explicit PluginFinder(std::wstring folder);
    virtual ~PluginFinder() = default;

    // Every plug-in found, in the order a browser would prefer them; a file
    // that several places name (by its full path in any case, once resolved)
    // is listed once, as the first place found it.
    virtual std::vector<PluginFile> Plugins();
    // The first of them that serves the type; false when none does.
    virtual bool Find(const std::string& mimeType, PluginFile& found);
    // Where Find looks, for a report when it finds nothing.
    virtual std::string Places() const;
    // What the last Plugins or Find passed over and why, one line each: the
    // folder, each np*.dll looked at, each registry entry, each file found
    // again, each plug-in that serves other types.
    const std::vector<std::string>& PassedOver() const;

protected:
    virtual std::vector<PluginFile> InFolder();
    virtual std::vector<PluginFile> Registered(HKEY root, const char* rootName);

private:
    std::wstring folder_;
    std::vector<std::string> passedOver_;
};

}  // namespace host

#endif
