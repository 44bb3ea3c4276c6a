/*
 * Accepts or refuses a request's Host and Origin by exact comparison. The constructor brings each
 * configured entry to one normal form and keeps that list unchanged, so the later checks need no
 * parsing.
 */
#include "OriginPolicy.h"

#include <algorithm>
#include <cctype>

namespace bridge {

namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Brackets and colons admit IPv6 addresses and ports. A slash, an asterisk or an @ is not
// admitted, so a path or a wildcard makes the whole text no origin.
bool HostCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '[' || c == ']' || c == ':';
}

}  // namespace

std::string NormalOrigin(const std::string& text) {
    std::string origin = Lower(text);
    while (!origin.empty() && origin.back() == '/')
        origin.pop_back();
    std::string scheme;
    if (origin.compare(0, 7, "http://") == 0)
        scheme = "http";
    else if (origin.compare(0, 8, "https://") == 0)
        scheme = "https";
    else
        return std::string();
    std::string rest = origin.substr(scheme.size() + 3);
    if (rest.empty() || !std::all_of(rest.begin(), rest.end(), HostCharacter))
        return std::string();
    std::string defaultPort = scheme == "http" ? ":80" : ":443";
    if (rest.size() > defaultPort.size() && rest.compare(rest.size() - defaultPort.size(), defaultPort.size(), defaultPort) == 0)
        rest.erase(rest.size() - defaultPort.size());
    return scheme + "://" + rest;
}

OriginPolicy::OriginPolicy(const std::vector<std::string>& allowed, std::vector<std::string>& refused) {
    for (const std::string& entry : allowed) {
        // Entries are compared in normal form, so two spellings of one origin are kept once.
        std::string origin = NormalOrigin(entry);
        if (origin.empty())
            refused.push_back(entry);
        else if (std::find(allowed_.begin(), allowed_.end(), origin) == allowed_.end())
            allowed_.push_back(origin);
    }
}

bool OriginPolicy::HostAllowed(const std::string& host, uint16_t bridgePort) const {
    std::string port = ":" + std::to_string(bridgePort);
    std::string lower = Lower(host);
    // The port is required, so a Host without one is refused.
    return lower == "127.0.0.1" + port || lower == "localhost" + port;
}

bool OriginPolicy::OriginAllowed(const std::string& origin) const {
    // What a browser sends is already normal; anything else is no match.
    return !origin.empty() && std::find(allowed_.begin(), allowed_.end(), origin) != allowed_.end();
}

const std::vector<std::string>& OriginPolicy::Allowed() const { return allowed_; }

}  // namespace bridge
