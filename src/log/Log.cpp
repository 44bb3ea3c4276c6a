#include "log/Log.h"

#include <cstring>

#include "log/LogOutput.h"
#include "log/PageText.h"
#include "log/ShortestDouble.h"
#include "relay/Decimal.h"

LogDetail logDetail = LogDetail::Off;

namespace {

// The refusal noted by the check of the page call under way. The browser
// calls the plug-in on one thread.
Refusal noted = {nullptr, 0, nullptr, nullptr};

unsigned currentEmbedding = 0;

}  // namespace

// Once per load: a browser that initialises the plug-in again keeps the log
// it had.
void StartLog() {
    static bool started = false;
    if (started) return;
    started = true;
    logDetail = OpenLogOutput();
}

LogLine::LogLine(unsigned embedding) : length_(WriteLogStamp(text_)) {
    if (embedding != 0) {
        Text("embedding ");
        Number(embedding);
        Text(": ");
    }
}

// The line ends in CR LF, and a zero for the debugger.
LogLine::~LogLine() {
    text_[length_++] = '\r';
    text_[length_++] = '\n';
    text_[length_] = '\0';
    WriteLogOutput(text_, length_);
}

// Room is kept for the line's end.
LogLine& LogLine::Text(const char* text) {
    while (*text != '\0' && length_ < kCapacity - 3) text_[length_++] = *text++;
    return *this;
}

LogLine& LogLine::Number(int64_t value) {
    char digits[24];
    size_t count = 0;
    if (value < 0) digits[count++] = '-';
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    count += WriteWideUnsigned(digits + count, magnitude);
    digits[count] = '\0';
    return Text(digits);
}

LogLine& LogLine::Hex(uintptr_t value) {
    char digits[2 + 2 * sizeof value + 1] = "0x";
    for (size_t i = 0; i < 2 * sizeof value; ++i)
        digits[2 + i] = "0123456789ABCDEF"[(value >> (4 * (2 * sizeof value - 1 - i))) & 0xF];
    digits[sizeof digits - 1] = '\0';
    return Text(digits);
}

// Room is kept for the line's end.
LogLine& LogLine::PageText(const char* text, size_t length, bool address) {
    const size_t room = kCapacity - 3 - length_;
    if (room >= 8) length_ += WritePageText(text_ + length_, room, text, length, address);
    return *this;
}

LogLine& LogLine::PageText(const char* text) { return PageText(text, text == nullptr ? 0 : std::strlen(text)); }

LogLine& LogLine::Double(double value) {
    char digits[kShortestDoubleLength + 1];
    digits[WriteShortestDouble(digits, value)] = '\0';
    return Text(digits);
}

void NoteRefusal(const char* reason) { noted = Refusal{reason, 0, nullptr, nullptr}; }

void NoteRefusedArgument(uint32_t position, const char* given, const char* expected) {
    noted = Refusal{nullptr, position, given, expected};
}

Refusal TakeRefusal() {
    const Refusal taken = noted;
    noted = Refusal{nullptr, 0, nullptr, nullptr};
    return taken;
}

LogEmbeddingScope::LogEmbeddingScope(unsigned embedding) : outer_(currentEmbedding) { currentEmbedding = embedding; }

LogEmbeddingScope::~LogEmbeddingScope() { currentEmbedding = outer_; }

unsigned LogEmbeddingScope::Current() { return currentEmbedding; }
