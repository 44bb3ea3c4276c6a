// The bridge's settings, as an administrator sets them in the registry under
// Software\npMorvane\Bridge: in HKEY_LOCAL_MACHINE (both views on 64-bit
// Windows), then in HKEY_CURRENT_USER.
//   AllowedOrigins  REG_MULTI_SZ, one origin a line, or REG_SZ with the
//                   origins separated by spaces, commas or semicolons; the
//                   lists of every place add up; none by default
//   Port            REG_DWORD, the first place that has one; DefaultPort
//   MaxPages, MaxRequestsPerSecond, MaxRequestSeconds
//                   REG_DWORD, each a limit of the bridge lowered (never
//                   raised; the bridge keeps its own where one is higher),
//                   so that the tests reach the limits at once; the lowest
//                   of every place; none by default, and the MSI sets none
#ifndef MORVANE_BRIDGE_SETTINGS_H
#define MORVANE_BRIDGE_SETTINGS_H

#include <cstdint>
#include <string>
#include <vector>

namespace bridge {

constexpr uint16_t DefaultPort = 47810;

struct Settings {
    std::vector<std::string> allowedOrigins;
    uint16_t port = DefaultPort;
    // The limits lowered, each 0 where no place sets it.
    uint32_t maxPages = 0;
    uint32_t maxRequestsPerSecond = 0;
    uint32_t maxRequestSeconds = 0;
    // Where each value was read, for the log.
    std::vector<std::string> readFrom;
};

Settings ReadSettings();

// An origin list as the REG_SZ form writes it.
std::vector<std::string> SplitOrigins(const std::string& text);

}  // namespace bridge

#endif
