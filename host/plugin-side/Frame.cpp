/*
 * Writes and reads frames: a four-byte length, a byte for the message code, then values, each a
 * tag byte followed by its raw payload. FrameWriter appends in call order and fills in the length
 * only in Bytes. FrameReader gets what follows the length and keeps one position, so values must
 * be read in the order they were written. Numbers cross in the machine's own byte order and size,
 * which both sides have to share.
 */
#include "Frame.h"

#include <cstring>

namespace host {

// The four zero bytes hold the place of the length, which is not known yet.
FrameWriter::FrameWriter(Message message) : bytes_(4, '\0') { bytes_ += static_cast<char>(message); }

void FrameWriter::Raw(const void* data, size_t size) { bytes_.append(static_cast<const char*>(data), size); }

FrameWriter& FrameWriter::Void() {
    bytes_ += FrameValue::Void;
    return *this;
}

FrameWriter& FrameWriter::Null() {
    bytes_ += FrameValue::Null;
    return *this;
}

FrameWriter& FrameWriter::Bool(bool value) {
    bytes_ += FrameValue::Bool;
    bytes_ += value ? '\1' : '\0';
    return *this;
}

FrameWriter& FrameWriter::Int(int32_t value) {
    bytes_ += FrameValue::Int;
    Raw(&value, sizeof value);
    return *this;
}

FrameWriter& FrameWriter::Double(double value) {
    bytes_ += FrameValue::Double;
    Raw(&value, sizeof value);
    return *this;
}

FrameWriter& FrameWriter::String(const std::string& value) {
    return String(value.data(), static_cast<uint32_t>(value.size()));
}

// The length in front lets the text contain zero bytes: "ab" becomes S, 2 0 0 0, a, b, seven bytes
// in all.
FrameWriter& FrameWriter::String(const char* bytes, uint32_t length) {
    bytes_ += FrameValue::String;
    Raw(&length, sizeof length);
    Raw(bytes, length);
    return *this;
}

// The side is written as the tag itself, so it must be PluginObject or PageObject; the reader
// takes another tag's payload differently.
FrameWriter& FrameWriter::Object(FrameValue::Tag side, uint32_t id) {
    bytes_ += side;
    Raw(&id, sizeof id);
    return *this;
}

FrameWriter& FrameWriter::Value(const FrameValue& value) {
    switch (value.tag) {
    case FrameValue::Null:
        return Null();
    case FrameValue::Bool:
        return Bool(value.boolValue);
    case FrameValue::Int:
        return Int(value.intValue);
    case FrameValue::Double:
        return Double(value.doubleValue);
    case FrameValue::String:
        return String(value.text);
    case FrameValue::PluginObject:
    case FrameValue::PageObject:
        return Object(value.tag, value.id);
    case FrameValue::Void:
        break;
    }
    return Void();
}

// The length leaves out its own four bytes: a frame with one Bool has 7 bytes and the length 3. It
// is computed anew at each call, so values may still be added after one.
const std::string& FrameWriter::Bytes() {
    uint32_t length = static_cast<uint32_t>(bytes_.size() - 4);
    std::memcpy(&bytes_[0], &length, sizeof length);
    return bytes_;
}

FrameReader::FrameReader(std::string bytes) : bytes_(std::move(bytes)) {}

Message FrameReader::Code() const { return bytes_.empty() ? Message::Answer : static_cast<Message>(bytes_[0]); }

bool FrameReader::AtEnd() const { return at_ >= bytes_.size(); }

bool FrameReader::Take(void* data, size_t size) {
    // A value cut short uses up the rest of the frame, so later reads do not take its remains for
    // new values.
    if (bytes_.size() - at_ < size) {
        at_ = bytes_.size();
        return false;
    }
    std::memcpy(data, bytes_.data() + at_, size);
    at_ += size;
    return true;
}

// The tag is set only once the payload has been read, so a truncated value stays Void.
FrameValue FrameReader::Next() {
    FrameValue value;
    char tag = 0;
    if (!Take(&tag, 1))
        return value;
    switch (tag) {
    case FrameValue::Null:
        value.tag = FrameValue::Null;
        break;
    case FrameValue::Bool: {
        char byte = 0;
        if (Take(&byte, 1)) {
            value.tag = FrameValue::Bool;
            value.boolValue = byte != 0;
        }
        break;
    }
    case FrameValue::Int:
        if (Take(&value.intValue, sizeof value.intValue))
            value.tag = FrameValue::Int;
        break;
    case FrameValue::Double:
        if (Take(&value.doubleValue, sizeof value.doubleValue))
            value.tag = FrameValue::Double;
        break;
    case FrameValue::String: {
        uint32_t length = 0;
        // Comparing with the bytes left, instead of adding the length to at_, keeps a huge length
        // from wrapping around.
        if (Take(&length, sizeof length) && bytes_.size() - at_ >= length) {
            value.tag = FrameValue::String;
            value.text = bytes_.substr(at_, length);
            at_ += length;
        }
        break;
    }
    case FrameValue::PluginObject:
    case FrameValue::PageObject:
        if (Take(&value.id, sizeof value.id))
            value.tag = static_cast<FrameValue::Tag>(tag);
        break;
    default:
        // The payload size of an unknown tag is unknown too, so nothing after it can be read.
        at_ = bytes_.size();
        break;
    }
    return value;
}

// A Double loses its fraction, 2.9 becoming 2. A Void, a text or an object gives 0, the default of
// intValue.
int32_t FrameReader::NextInt() {
    FrameValue value = Next();
    if (value.tag == FrameValue::Double)
        return static_cast<int32_t>(value.doubleValue);
    return value.tag == FrameValue::Bool ? value.boolValue : value.intValue;
}

// A value that is not a String gives an empty text, and is used up all the same.
std::string FrameReader::NextText() { return Next().text; }

bool FrameReader::NextBool() {
    FrameValue value = Next();
    return value.tag == FrameValue::Bool ? value.boolValue : value.intValue != 0;
}

}  // namespace host
