// What a browser learns about a plug-in DLL before loading it: whether it is
// one it could load at all (a PE image for i386), and the MIME types,
// product name and description in its version resource.
#ifndef MORVANE_HOST_PLUGIN_FILE_H
#define MORVANE_HOST_PLUGIN_FILE_H

#include <string>
#include <vector>

namespace host {

struct PluginFile {
    std::wstring path;
    std::string origin;  // where it was found, for the host's report
    std::vector<std::string> mimeTypes;
    std::string productName;
    std::string description;

    bool Serves(const std::string& mimeType) const;
};

// A name a browser takes for a plug-in in its plug-ins folder: np*.dll, in
// any case.
bool IsPluginFileName(const std::wstring& name);

// The MIMEType item lists several types separated by '|'.
std::vector<std::string> SplitMimeTypes(const std::string& item);

// Empty when the file is one a browser takes (an i386 PE image, whole, with
// a MIMEType); else why it is passed over: "is built for x86-64 (machine
// 0x8664), not for i386".
std::string ReadPluginFile(const std::wstring& path, const std::string& origin, PluginFile& file);

}  // namespace host

#endif
