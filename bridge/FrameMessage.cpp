/*
 * Finds the smallest rectangle that holds the pixels whose colour changed between two frames, then
 * packs that rectangle behind a fixed header. The packing takes the whole newer frame and finds
 * the rectangle's rows inside it, unchecked, so the rectangle must lie within the frame. No state
 * is kept between calls.
 */
#include "FrameMessage.h"

#include <cstring>

namespace bridge {

namespace {

bool SameRow(const uint8_t* a, const uint8_t* b, int width) { return std::memcmp(a, b, width * 4u) == 0; }

// GDI leaves the fourth byte of each pixel undefined: only colours count.
bool SamePixel(const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

void Put16(std::string& out, size_t at, int value) {
    // Low byte first: 300 (0x012C) becomes 0x2C, 0x01.
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

}  // namespace

Rectangle ChangedRectangle(const std::vector<uint8_t>& before, const std::vector<uint8_t>& now, int width,
                           int height) {
    Rectangle changed;
    size_t bytes = static_cast<size_t>(width) * height * 4;
    if (width <= 0 || height <= 0 || now.size() != bytes)
        return changed;
    if (before.size() != bytes)
        return Rectangle{0, 0, width, height};
    int top = -1, bottom = -1, left = width, right = -1;
    size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        const uint8_t* a = &before[y * stride];
        const uint8_t* b = &now[y * stride];
        if (SameRow(a, b, width))
            continue;
        int first = 0;
        while (first < width && SamePixel(a + first * 4, b + first * 4))
            ++first;
        // The row comparison includes the undefined fourth bytes, so a row can differ there and
        // still have no changed colour.
        if (first == width)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        left = first < left ? first : left;
        int last = width - 1;
        // Columns up to the right edge found so far cannot widen the rectangle: with right at 90
        // in a frame 100 wide, only 99 down to 91 are compared.
        while (last > right && last > first && SamePixel(a + last * 4, b + last * 4))
            --last;
        right = last > right ? last : right;
    }
    if (top < 0 || right < left)
        return changed;
    // Both edges are inclusive: left 10 and right 12 give a width of 3.
    return Rectangle{left, top, right - left + 1, bottom - top + 1};
}

std::string FrameMessage(const std::string& instance, const std::vector<uint8_t>& pixels, int width, int height,
                         const Rectangle& rectangle) {
    std::string out(FrameHeaderBytes + static_cast<size_t>(rectangle.width) * rectangle.height * 4, '\0');
    // A shorter id leaves zero bytes and a longer one is cut, so the numbers start at byte 32
    // either way.
    std::memcpy(&out[0], instance.data(), instance.size() < 32 ? instance.size() : 32);
    int numbers[] = {width, height, rectangle.x, rectangle.y, rectangle.width, rectangle.height};
    for (size_t i = 0; i < 6; ++i)
        Put16(out, 32 + i * 2, numbers[i]);
    char* to = &out[FrameHeaderBytes];
    for (int y = rectangle.y; y < rectangle.y + rectangle.height; ++y) {
        const uint8_t* from = &pixels[(static_cast<size_t>(y) * width + rectangle.x) * 4];
        for (int x = 0; x < rectangle.width; ++x, from += 4, to += 4) {
            to[0] = static_cast<char>(from[2]);
            to[1] = static_cast<char>(from[1]);
            to[2] = static_cast<char>(from[0]);
            // The source's fourth byte is undefined, so the pixel is made opaque here.
            to[3] = static_cast<char>(0xFF);
        }
    }
    return out;
}

}  // namespace bridge
