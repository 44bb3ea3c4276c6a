// How the log writes what the page gives it: page texts quoted, escaped and
// with their passwords masked, the names whose values are secrets, and
// Doubles in the fewest digits that read back as the same value.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

#include "log/PageText.h"
#include "log/ShortestDouble.h"

namespace {

std::string PageText(const std::string& text, bool address = false, size_t room = 1024) {
    std::string out(room + 16, '#');
    const size_t written = WritePageText(&out[0], room, text.data(), text.size(), address);
    EXPECT_LE(written, room) << text;
    EXPECT_EQ(out[written], '#') << "wrote past what it answered: " << text;
    return out.substr(0, written);
}

struct PageTextCase {
    std::string text;
    std::string shown;
    bool address;
};

TEST(PageText, IsQuotedEscapedAndCut) {
    const PageTextCase cases[] = {
        {"plain text", R"("plain text")", false},
        {"", R"("")", false},
        {R"(a"b\c)", R"("a\"b\\c")", false},
        {"one\r\ntwo\tthree", R"("one\r\ntwo\tthree")", false},
        {std::string("a\0b", 3), R"("a\x00b")", false},
        {"\x01\x1F\x7F", R"("\x01\x1F\x7F")", false},
        {"gr\xC3\xBC\xC3\x9F", R"("gr\xC3\xBC\xC3\x9F")", false},
        // A page cannot end the field and start one of its own.
        {"x\", \"width\"=\"1", R"("x\", \"width\"=\"1")", false},
        {std::string(80, 'w'), "\"" + std::string(80, 'w') + "\"", false},
        {std::string(81, 'w'), "\"" + std::string(80, 'w') + "\"...", false},
    };
    for (const PageTextCase& c : cases) EXPECT_EQ(PageText(c.text, c.address), c.shown) << c.text;
    // The cut counts the page's characters, not their escapes.
    std::string newlines = "\"";
    for (int i = 0; i < 80; ++i) newlines += "\\n";
    EXPECT_EQ(PageText(std::string(100, '\n')), newlines + "\"...");
    char none[8];
    EXPECT_EQ(std::string(none, WritePageText(none, sizeof none, nullptr, 0, false)), "(none)");
}

TEST(PageText, PasswordsOfUrlsAreMasked) {
    const PageTextCase cases[] = {
        {"rtsp://admin:secret@10.0.0.5:554/live", R"("rtsp://admin:***@10.0.0.5:554/live")", false},
        {"HTTP://operator:hunter2@host/", R"("HTTP://operator:***@host/")", false},
        {"//user:pw@host/x", R"("//user:***@host/x")", false},
        {"see rtsp://a:b@h/1 and ftp://c:d@i/2", R"("see rtsp://a:***@h/1 and ftp://c:***@i/2")", false},
        {"see rtsp://a:b@h/1 and //c:d@i/2", R"("see rtsp://a:***@h/1 and //c:***@i/2")", false},
        // A password may hold any character but those that end the URL; the
        // user information runs from the first ":" to the last "@".
        {"rtsp://admin:Pa#ss1@10.0.0.5/live", R"("rtsp://admin:***@10.0.0.5/live")", false},
        {"rtsp://admin:Pa?ss@h/live", R"("rtsp://admin:***@h/live")", false},
        {"rtsp://admin:Pa/ss@h/live", R"("rtsp://admin:***@h/live")", false},
        {"rtsp://admin:Pa ss@h/live", R"("rtsp://admin:***@h/live")", false},
        {"rtsp://admin:it's@h/live", R"("rtsp://admin:***@h/live")", false},
        {"rtsp://admin:back\\slash@h/live", R"("rtsp://admin:***@h/live")", false},
        {"rtsp://admin:a<b@h/live", R"("rtsp://admin:***@h/live")", false},
        {"http://me:p@ss:w/rd@host/", R"("http://me:***@host/")", false},
        // An "@" after a "/" may end a password that holds the "/".
        {"http://host:8080/a@b", R"("http://host:***@b")", false},
        // A quote, ">" or a control character ends a URL, as in markup.
        {"http://me:pass\"@x@host/", R"("http://me:pass\"@x@host/")", false},
        {R"(<ui url="rtsp://a:b c@h/" other="x@y"/>)", R"("<ui url=\"rtsp://a:***@h/\" other=\"x@y\"/>")", false},
        {"<rtsp://a:b@h/> mail:me@there", R"("<rtsp://a:***@h/> mail:me@there")", false},
        {"rtsp://a:b\nc@h/", R"("rtsp://a:b\nc@h/")", false},
        // A user alone, a port, an empty password: nothing to mask.
        {"rtsp://admin@host/live", R"("rtsp://admin@host/live")", false},
        {"rtsp://admin@host:554/live", R"("rtsp://admin@host:554/live")", false},
        {"http://host:8080/a/b", R"("http://host:8080/a/b")", false},
        {"http://host/a@b", R"("http://host/a@b")", false},
        {"http://user:@host/", R"("http://user:@host/")", false},
        {"user:secret@host", R"("user:secret@host")", false},
        // The "@" may lie past the cut; with none there, nothing is masked.
        {"http://u:" + std::string(100, 'p') + "@host/", R"("http://u:***"...)", false},
        {"http://host:8080/" + std::string(100, 'x') + "@h/", R"("http://host:***"...)", false},
        {"http://host:" + std::string(100, '8'), "\"http://host:" + std::string(68, '8') + "\"...", false},
        // An address may begin with its user information.
        {"operator:hunter2@10.0.0.5/stream", R"("operator:***@10.0.0.5/stream")", true},
        {"rtsp://operator:hunter2@host/", R"("rtsp://operator:***@host/")", true},
        {"10.0.0.5:554", R"("10.0.0.5:554")", true},
    };
    for (const PageTextCase& c : cases) EXPECT_EQ(PageText(c.text, c.address), c.shown) << c.text;
}

TEST(PageText, SecretsOfQueryStringsAreMasked) {
    const PageTextCase cases[] = {
        {"http://host/live?token=abc123&channel=2", R"("http://host/live?token=***&channel=2")", false},
        {"http://host/x?channel=2&password=hunter2#top", R"("http://host/x?channel=2&password=***#top")", false},
        {"http://host/x?Session_Id=77 next", R"("http://host/x?Session_Id=*** next")", false},
        {"?apiKey=k1&PWD=p2&Auth=a3&cred=c4&secret=s5", R"("?apiKey=***&PWD=***&Auth=***&cred=***&secret=***")", false},
        {"http://u:p@h/live?access_token=t", R"("http://u:***@h/live?access_token=***")", false},
        {"operator:pw@10.0.0.5/live?session=9", R"("operator:***@10.0.0.5/live?session=***")", true},
        {"not a URL&password=x", R"("not a URL&password=***")", false},
        {"x?token=ab\"cd", R"("x?token=***\"cd")", false},
        {"?token=" + std::string(100, 't'), R"("?token=***"...)", false},
        // Other names, no value, no name: nothing to mask.
        {"http://host/x?channel=2&user=bob", R"("http://host/x?channel=2&user=bob")", false},
        {"http://host/x?token=&channel=2", R"("http://host/x?token=&channel=2")", false},
        {"http://host/x?token", R"("http://host/x?token")", false},
        {"a=1&=2&b", R"("a=1&=2&b")", false},
    };
    for (const PageTextCase& c : cases) EXPECT_EQ(PageText(c.text, c.address), c.shown) << c.text;
}

TEST(PageText, StaysWithinItsRoom) {
    const std::string text = "rtsp://u:p@h/" + std::string(100, '\n');
    for (size_t room = 8; room < 200; ++room) {
        const std::string shown = PageText(text, false, room);
        ASSERT_GE(shown.size(), 5u);
        EXPECT_EQ(shown.substr(shown.size() - 4), "\"...") << room;
    }
}

TEST(SecretNames, AreTheNamesOfCredentialsInAnyCase) {
    for (const char* name : {"password", "PASSWD", "pwd", "token", "access_token", "secret", "ApiKey", "key",
                             "auth", "Authorization", "credentials", "SessionId", "userpass"}) {
        EXPECT_TRUE(NamesSecret(name, std::strlen(name))) << name;
    }
    for (const char* name : {"", "id", "src", "width", "type", "name", "user", "pas", "k-e-y", "sess"}) {
        EXPECT_FALSE(NamesSecret(name, std::strlen(name))) << name;
    }
    // The length counts, not a terminating zero.
    EXPECT_FALSE(NamesSecret("passport", 3));
}

std::string Shortest(double value) {
    char out[kShortestDoubleLength + 8];
    std::memset(out, '#', sizeof out);
    const size_t length = WriteShortestDouble(out, value);
    EXPECT_LE(length, kShortestDoubleLength);
    EXPECT_EQ(out[length], '#');
    return std::string(out, length);
}

TEST(ShortestDouble, WritesTheFewestDigitsThatReadBack) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.3, "0.3"},
        {2.3, "2.3"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3, "0.3333333333333333"},
        {-1.5, "-1.5"},
        {100, "100"},
        {3725, "3725"},
        {0, "0"},
        {-0.0, "-0"},
        {1e-310, "1e-310"},
        {5e-324, "5e-324"},
        {-5e-324, "-5e-324"},
        {2.2250738585072014e-308, "2.2250738585072014e-308"},
        {4.450147717014403e-308, "4.450147717014403e-308"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {9007199254740992.0, "9007199254740992"},
        {1e23, "1e+23"},
        {1e21, "1e+21"},
        {1e20, "100000000000000000000"},
        {123456789012345680000.0, "123456789012345680000"},
        {0.000001, "0.000001"},
        {1.5e-7, "1.5e-7"},
        {1e-7, "1e-7"},
        {-1234.5678e-10, "-1.2345678e-7"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const auto& c : cases) EXPECT_EQ(Shortest(c.value), c.text) << c.text;
}

// A number's text as its significant digits and the power of ten of the
// first one: "0.00120" and "1.2e-3" are both "12e-3".
std::string Normalised(const std::string& text) {
    const size_t e = text.find('e');
    std::string digits;
    int point = 0;
    bool seenPoint = false;
    for (char c : text.substr(0, e)) {
        if (c == '.') seenPoint = true;
        if (c < '0' || c > '9') continue;
        digits += c;
        if (!seenPoint) ++point;
    }
    const size_t first = digits.find_first_not_of('0');
    point -= static_cast<int>(first) + 1;
    digits.erase(0, first);
    digits.erase(digits.find_last_not_of('0') + 1);
    if (e != std::string::npos) point += std::atoi(text.c_str() + e + 1);
    return (text[0] == '-' ? "-" : "") + digits + "e" + std::to_string(point);
}

// Over values of every exponent, against the C++ library's shortest form:
// the same digits, the fewest that read back, and of those the nearest.
TEST(ShortestDouble, IsTheNearestOfTheFewestDigitsThatReadBack) {
    uint64_t state = 0x2545F4914F6CDD1Dull;
    for (int i = 0; i < 20000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        uint64_t bits = state;
        // Powers of two, where the gaps to the neighbours differ, and the
        // values next to them.
        if (i % 8 == 0) bits &= ~((uint64_t{1} << 52) - 1);
        if (i % 8 == 1) bits = (bits & ~((uint64_t{1} << 52) - 1)) + 1;
        // Some of the small values below the normal ones.
        if (i % 8 == 2) bits &= (uint64_t{1} << 63) | ((uint64_t{1} << 52) - 1);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value) || value == 0) continue;
        char expected[32];
        const std::to_chars_result made =
            std::to_chars(expected, expected + sizeof expected, value, std::chars_format::scientific);
        ASSERT_EQ(made.ec, std::errc());
        const std::string text = Shortest(value);
        ASSERT_EQ(Normalised(text), Normalised(std::string(expected, made.ptr))) << text;
    }
}

}  // namespace
