/*
 * Host and trace lines go straight to the standard output, marked as comments under TAP, while an
 * abrupt end is sent as a hand-built frame through the pipe.
 */
#include "SideOutput.h"

#include "Frame.h"

#include <cstring>

namespace host {

// The base is told there is no TAP, so it prints no test points or plan here.
SideOutput::SideOutput(bool tap, HANDLE pipe) : PageOutput(false), prefix_(tap ? "# " : ""), pipe_(pipe) {}

void SideOutput::Host(const std::string& text) { WriteOut(stdout, prefix_ + ("host: " + text) + "\n"); }

void SideOutput::Trace(const std::string& text) { WriteOut(stdout, prefix_ + ("trace: " + EscapedForTrace(text)) + "\n"); }

void SideOutput::EndAbruptly(AbruptEnd end, const char* why) {
    static char frame[512];
    uint32_t length = static_cast<uint32_t>(std::strlen(why));
    if (length > sizeof frame - 20)
        length = sizeof frame - 20;
    int32_t kind = end == AbruptEnd::Crash ? 0 : 1;
    // Code byte, tagged kind, tagged length and text: a reason of 10 bytes gives 21, and 25 are
    // written with the size itself.
    uint32_t size = 1 + 5 + 5 + length;
    char* at = frame;
    std::memcpy(at, &size, 4);
    at += 4;
    *at++ = static_cast<char>(Message::Ended);
    *at++ = FrameValue::Int;
    std::memcpy(at, &kind, 4);
    at += 4;
    *at++ = FrameValue::String;
    std::memcpy(at, &length, 4);
    at += 4;
    std::memcpy(at, why, length);
    DWORD written = 0;
    WriteFile(pipe_, frame, 4 + size, &written, nullptr);
}

}  // namespace host
