// The version resource of a DLL file, read from the file as a browser reads
// it before deciding to load the DLL (GetFileVersionInfoW, VerQueryValueW).
#ifndef MORVANE_HOST_VERSION_RESOURCE_H
#define MORVANE_HOST_VERSION_RESOURCE_H

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct VersionTranslation {
    uint16_t language;
    uint16_t codePage;
};

class VersionResource {
public:
    explicit VersionResource(const std::wstring& path);
    virtual ~VersionResource() = default;

    bool Exists() const;
    // An item of the string block 040904e4, as UTF-8; empty when missing.
    std::string String(const char* item) const;
    std::vector<VersionTranslation> Translations() const;
    // All zero when the file has no fixed version record.
    VS_FIXEDFILEINFO Fixed() const;

private:
    std::vector<unsigned char> info_;
};

}  // namespace host

#endif
