// A plug-in DLL loaded the way a browser loads it: by full path, with what
// the browser learns before loading it (the version resource) and the three
// entry points it calls. Also lists what the loaded image exports and imports,
// read from its PE directories.
#ifndef MORVANE_HOST_PLUGIN_MODULE_H
#define MORVANE_HOST_PLUGIN_MODULE_H

#include "BrowserAbi.h"
#include "VersionResource.h"

#include <windows.h>

#include <string>
#include <vector>

namespace host {

struct FixedVersion {
    uint16_t major, minor, build, revision;
};

class PluginModule {
public:
    explicit PluginModule(const std::wstring& path);
    virtual ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    // A file of this name in the folder of the running program.
    static std::wstring BesideProgram(const wchar_t* fileName);

    const std::wstring& Path() const;
    bool IsLoaded() const;
    void* Handle() const;

    // An item of the string block 040904e4, read as a browser reads it
    // (GetFileVersionInfoW, VerQueryValueW); empty when missing.
    std::string VersionString(const char* item) const;
    std::string MimeType() const;
    std::vector<VersionTranslation> Translations() const;
    FixedVersion FileVersion() const;
    FixedVersion ProductVersion() const;
    // Languages under which the DLL stores its version resource.
    std::vector<uint16_t> VersionResourceLanguages() const;

    std::vector<std::string> ExportNames() const;
    size_t ExportedFunctionCount() const;  // by name or by ordinal
    std::vector<std::string> ImportedDlls() const;

    // The entry points; each answers NPERR_GENERIC_ERROR when the export is missing.
    NPError GetEntryPoints(NPPluginFuncs* functions) const;
    NPError Initialize(NPNetscapeFuncs* browserFunctions) const;
    NPError Shutdown() const;

    // NP_GetEntryPoints into the module's own table, then NP_Initialize with
    // the browser's table: what a browser does before the first embedding.
    NPError Start(NPNetscapeFuncs* browserFunctions);
    const NPPluginFuncs& Functions() const;

private:
    std::wstring path_;
    void* module_;
    NPPluginFuncs functions_;
};

}  // namespace host

#endif
