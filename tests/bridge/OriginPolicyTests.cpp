// Who may use the bridge: the Host a request names and the origins an
// administrator's setting allows, as tables of cases.
#include "OriginPolicy.h"
#include "Settings.h"

#include <gtest/gtest.h>

namespace {

using bridge::NormalOrigin;
using bridge::OriginPolicy;

TEST(OriginPolicy, SettingEntriesAreNormalisedOrLeftOut) {
    struct Case {
        const char* entry;
        const char* origin;  // empty: no origin, left out
    } cases[] = {
        {"http://intranet.example", "http://intranet.example"},
        {"HTTP://Intranet.Example/", "http://intranet.example"},
        {"http://intranet.example:80", "http://intranet.example"},
        {"https://intranet.example:443", "https://intranet.example"},
        {"http://intranet.example:8080", "http://intranet.example:8080"},
        {"https://intranet.example:80", "https://intranet.example:80"},
        {"http://127.0.0.1:9000", "http://127.0.0.1:9000"},
        {"*", ""},
        {"null", ""},
        {"http://*.example", ""},
        {"file://", ""},
        {"intranet.example", ""},
        {"http://", ""},
        {"http://intranet.example/path", ""},
        {"http://user@intranet.example", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalOrigin(c.entry), c.origin) << c.entry;
}

TEST(OriginPolicy, OnlyTheAllowedOriginsExactly) {
    std::vector<std::string> refused;
    OriginPolicy policy({"http://intranet.example", "nonsense", "https://app.example:8443"}, refused);
    EXPECT_EQ(refused, std::vector<std::string>{"nonsense"});
    for (const char* origin : {"http://intranet.example", "https://app.example:8443"})
        EXPECT_TRUE(policy.OriginAllowed(origin)) << origin;
    for (const char* origin : {"", "null", "https://intranet.example", "http://intranet.example:8080",
                               "http://intranet.example.evil.test", "http://evil.test", "HTTP://INTRANET.EXAMPLE",
                               "http://intranet.example/", "https://app.example"})
        EXPECT_FALSE(policy.OriginAllowed(origin)) << origin;
}

TEST(OriginPolicy, NoOriginIsAllowedByDefault) {
    std::vector<std::string> refused;
    OriginPolicy policy({}, refused);
    EXPECT_FALSE(policy.OriginAllowed("http://127.0.0.1:8000"));
    EXPECT_FALSE(policy.OriginAllowed(""));
}

TEST(OriginPolicy, TheHostMustBeTheBridgeItself) {
    std::vector<std::string> refused;
    OriginPolicy policy({}, refused);
    for (const char* host : {"127.0.0.1:47810", "localhost:47810", "LocalHost:47810"})
        EXPECT_TRUE(policy.HostAllowed(host, 47810)) << host;
    for (const char* host : {"", "127.0.0.1", "localhost", "127.0.0.1:47811", "rebound.example:47810",
                             "127.0.0.2:47810", "[::1]:47810", "127.0.0.1:47810.evil.test", "127.0.0.1:047810"})
        EXPECT_FALSE(policy.HostAllowed(host, 47810)) << host;
}

TEST(Settings, TheTextFormSplitsOnSpacesCommasAndSemicolons) {
    EXPECT_EQ(bridge::SplitOrigins(" http://a.example,http://b.example; http://c.example\thttp://d.example "),
              (std::vector<std::string>{"http://a.example", "http://b.example", "http://c.example", "http://d.example"}));
    EXPECT_TRUE(bridge::SplitOrigins("  ,; ").empty());
}

}  // namespace
