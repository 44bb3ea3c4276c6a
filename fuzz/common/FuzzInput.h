// A fuzz input read from the front, one value after another. Every byte
// string is a valid input: past its end every value reads as zero, and a
// run of bytes is cut to what is left.
#ifndef MORVANE_FUZZ_INPUT_H
#define MORVANE_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : at(data), end(data + size) {}

    bool Empty() const { return at == end; }

    uint8_t Byte() { return at == end ? 0 : *at++; }

    uint32_t U32() {
        uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) value |= uint32_t(Byte()) << shift;
        return value;
    }

    uint64_t U64() {
        const uint64_t low = U32();
        return low | uint64_t(U32()) << 32;
    }

    double Double() {
        const uint64_t bits = U64();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // Up to `count` bytes: fewer when the input ends first.
    std::vector<char> Bytes(size_t count) {
        const size_t taken = count < size_t(end - at) ? count : size_t(end - at);
        std::vector<char> bytes(at, at + taken);
        at += taken;
        return bytes;
    }

private:
    const uint8_t* at;
    const uint8_t* end;
};

#endif
