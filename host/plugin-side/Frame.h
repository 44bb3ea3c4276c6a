// One message of the protocol between the page side and the plug-in side
// (host/protocol/Messages.def): its code and its tagged values, written and
// read here.
#ifndef MORVANE_HOST_FRAME_H
#define MORVANE_HOST_FRAME_H

#include <cstdint>
#include <string>
#include <vector>

namespace host {

enum class Message : uint8_t {
#define MESSAGE(name, code, values) name = code,
#include "Messages.def"
#undef MESSAGE
};

// A value as it crosses: objects by their id on the side that owns them.
struct FrameValue {
    enum Tag : char {
        Void = 'V',
        Null = 'N',
        Bool = 'B',
        Int = 'I',
        Double = 'D',
        String = 'S',
        PluginObject = 'P',
        PageObject = 'G'
    };
    Tag tag = Void;
    bool boolValue = false;
    int32_t intValue = 0;
    double doubleValue = 0;
    std::string text;
    uint32_t id = 0;
};

class FrameWriter {
public:
    explicit FrameWriter(Message message);
    virtual ~FrameWriter() = default;

    FrameWriter& Void();
    FrameWriter& Null();
    FrameWriter& Bool(bool value);
    FrameWriter& Int(int32_t value);
    FrameWriter& Double(double value);
    FrameWriter& String(const std::string& value);
    FrameWriter& String(const char* bytes, uint32_t length);
    FrameWriter& Object(FrameValue::Tag side, uint32_t id);
    FrameWriter& Value(const FrameValue& value);

    // The frame with its length in front.
    const std::string& Bytes();

private:
    void Raw(const void* data, size_t size);

    std::string bytes_;
};

class FrameReader {
public:
    // The frame's bytes after its length.
    explicit FrameReader(std::string bytes);
    virtual ~FrameReader() = default;

    Message Code() const;
    bool AtEnd() const;
    // The next value; Void past the end or on a malformed frame.
    FrameValue Next();
    // The next value as a number, a text or a bool, whatever its tag.
    int32_t NextInt();
    std::string NextText();
    bool NextBool();

private:
    bool Take(void* data, size_t size);

    std::string bytes_;
    size_t at_ = 1;
};

}  // namespace host

#endif
