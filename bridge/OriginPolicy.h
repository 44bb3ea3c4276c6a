// Who may use the bridge: requests must name the bridge itself as their
// Host (127.0.0.1:PORT or localhost:PORT, so that a name rebound to the
// loopback address reaches nothing), and the pages that script it must come
// from an origin an administrator allowed.
#ifndef MORVANE_BRIDGE_ORIGIN_POLICY_H
#define MORVANE_BRIDGE_ORIGIN_POLICY_H

#include <cstdint>
#include <string>
#include <vector>

namespace bridge {

// scheme://host[:port] in lower case, without a default port or a trailing
// slash; empty when the text is no origin a page can have (also "null" and
// wildcards).
std::string NormalOrigin(const std::string& text);

class OriginPolicy {
public:
    // Entries that are no origin are left out; `refused` names them.
    OriginPolicy(const std::vector<std::string>& allowed, std::vector<std::string>& refused);
    virtual ~OriginPolicy() = default;

    // The Host header of a request to the bridge on `port`.
    bool HostAllowed(const std::string& host, uint16_t port) const;
    bool OriginAllowed(const std::string& origin) const;
    const std::vector<std::string>& Allowed() const;

private:
    std::vector<std::string> allowed_;
};

}  // namespace bridge

#endif
