// What a page receives of a frame: the rectangle that changed, and the
// message that carries it.
#include "FrameMessage.h"

#include <gtest/gtest.h>

using bridge::ChangedRectangle;
using bridge::FrameMessage;
using bridge::Rectangle;

namespace {

const int Width = 8, Height = 6;

std::vector<uint8_t> Frame() { return std::vector<uint8_t>(Width * Height * 4, 0x10); }

void Paint(std::vector<uint8_t>& frame, int x, int y, int channel = 0) { frame[(y * Width + x) * 4 + channel] = 0xEE; }

}  // namespace

TEST(ChangedRectangle, CoversEveryChangedPixelAndNothingElse) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> painted;
        Rectangle expected;
    } cases[] = {
        {"nothing", {}, {0, 0, 0, 0}},
        {"one pixel", {{3, 2}}, {3, 2, 1, 1}},
        {"corners", {{0, 0}, {7, 5}}, {0, 0, 8, 6}},
        {"a later row further left", {{5, 1}, {2, 4}}, {2, 1, 4, 4}},
        {"a later row further right", {{2, 1}, {6, 1}, {4, 3}}, {2, 1, 5, 3}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> before = Frame(), now = Frame();
        for (auto point : c.painted)
            Paint(now, point.first, point.second);
        Rectangle got = ChangedRectangle(before, now, Width, Height);
        EXPECT_EQ(c.expected.Empty(), got.Empty()) << c.name;
        if (!c.expected.Empty()) {
            EXPECT_EQ(c.expected.x, got.x) << c.name;
            EXPECT_EQ(c.expected.y, got.y) << c.name;
            EXPECT_EQ(c.expected.width, got.width) << c.name;
            EXPECT_EQ(c.expected.height, got.height) << c.name;
        }
    }
}

TEST(ChangedRectangle, TheFourthByteIsNoColourAndAnotherSizeIsAWholeFrame) {
    std::vector<uint8_t> before = Frame(), now = Frame();
    Paint(now, 4, 4, 3);
    EXPECT_TRUE(ChangedRectangle(before, now, Width, Height).Empty());
    Rectangle whole = ChangedRectangle(std::vector<uint8_t>(), now, Width, Height);
    EXPECT_EQ(Width, whole.width);
    EXPECT_EQ(Height, whole.height);
}

TEST(FrameMessage, NamesTheEmbeddingAndCarriesTheRectangleAsRgba) {
    std::vector<uint8_t> frame = Frame();
    uint8_t* pixel = &frame[(2 * Width + 5) * 4];
    pixel[0] = 0x01, pixel[1] = 0x02, pixel[2] = 0x03;  // blue, green, red
    std::string id(32, 'a');
    std::string message = FrameMessage(id, frame, Width, Height, Rectangle{5, 2, 2, 1});
    ASSERT_EQ(bridge::FrameHeaderBytes + 2 * 4, message.size());
    EXPECT_EQ(id, message.substr(0, 32));
    const uint8_t header[] = {Width, 0, Height, 0, 5, 0, 2, 0, 2, 0, 1, 0};
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(header), 12), message.substr(32, 12));
    EXPECT_EQ(std::string("\x03\x02\x01\xff\x10\x10\x10\xff", 8), message.substr(44));
}
