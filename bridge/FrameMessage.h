// What a page receives of an embedding's pixels: only the rectangle that
// changed since the frame before, as one binary WebSocket message. Raw RGBA
// rows: on the loopback the bytes cost less than any compression does (see
// the README's figures).
//   bytes 0-31   the embedding's id (32 characters)
//   bytes 32-43  six little-endian 16-bit numbers: the frame's width and
//                height, then the rectangle's x, y, width and height
//   from 44      the rectangle's pixels, RGBA, rows from the top
#ifndef MORVANE_BRIDGE_FRAME_MESSAGE_H
#define MORVANE_BRIDGE_FRAME_MESSAGE_H

#include <cstdint>
#include <string>
#include <vector>

namespace bridge {

struct Rectangle {
    int x = 0, y = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
};

constexpr size_t FrameHeaderBytes = 44;

// Where two frames of width by height BGRX pixels differ; all of `now`
// when `before` is of another size. Empty when they are the same.
Rectangle ChangedRectangle(const std::vector<uint8_t>& before, const std::vector<uint8_t>& now, int width,
                           int height);

// The message for `rectangle` of the BGRX frame `pixels`.
std::string FrameMessage(const std::string& instance, const std::vector<uint8_t>& pixels, int width, int height,
                         const Rectangle& rectangle);

}  // namespace bridge

#endif
