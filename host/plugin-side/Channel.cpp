/*
 * Moves length-prefixed frames over two one-way pipes, blocking until a frame is complete. Receive
 * builds on ReadAll and turns the bytes into a frame; Request and ServeUntilFinished take frames
 * from it and pass those that are not the awaited answer to the server, which must be set before a
 * request can arrive. A pipe that breaks ends the process with status 0, but WaitUntilClosed takes
 * a failed read as its normal end.
 */
#include "Channel.h"

namespace host {

namespace {

HANDLE Open(const std::string& path, DWORD access) {
    return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

Channel::Channel(const std::string& fromPage, const std::string& toPage)
    : from_(Open(fromPage, GENERIC_READ)), to_(Open(toPage, GENERIC_WRITE)) {}

Channel::~Channel() {
    if (from_ != INVALID_HANDLE_VALUE)
        CloseHandle(from_);
    if (to_ != INVALID_HANDLE_VALUE)
        CloseHandle(to_);
}

bool Channel::IsOpen() const { return from_ != INVALID_HANDLE_VALUE && to_ != INVALID_HANDLE_VALUE; }

void Channel::SetServer(RequestServer* server) { server_ = server; }

void Channel::Send(FrameWriter& frame) {
    const std::string& bytes = frame.Bytes();
    size_t sent = 0;
    // WriteFile may take part of a frame: if 4 of 10 bytes go out, the next call starts at byte 4
    // and asks for 6.
    while (sent < bytes.size()) {
        DWORD written = 0;
        if (!WriteFile(to_, bytes.data() + sent, static_cast<DWORD>(bytes.size() - sent), &written, nullptr) ||
            written == 0)
            ExitProcess(0);
        sent += written;
    }
}

bool Channel::ReadAll(void* data, DWORD size) {
    char* into = static_cast<char*>(data);
    while (size > 0) {
        DWORD read = 0;
        // A read of zero bytes means the other end has closed; looping on would not end, as size
        // would stay the same.
        if (!ReadFile(from_, into, size, &read, nullptr) || read == 0)
            return false;
        into += read;
        size -= read;
    }
    return true;
}

FrameReader Channel::Receive() {
    uint32_t length = 0;
    std::string bytes;
    if (ReadAll(&length, sizeof length)) {
        bytes.resize(length);
        // A frame of length 0 has no code byte, so it is treated like a broken pipe.
        if (length > 0 && ReadAll(&bytes[0], length))
            return FrameReader(std::move(bytes));
    }
    ExitProcess(0);
}

FrameReader Channel::Request(FrameWriter& request) {
    Send(request);
    for (;;) {
        FrameReader frame = Receive();
        // A request made inside Serve reads its own answer before returning here, so the first
        // Answer seen at this level belongs to this request. Answers must therefore come innermost
        // first.
        if (frame.Code() == Message::Answer)
            return frame;
        server_->Serve(frame);
    }
}

void Channel::ServeUntilFinished() {
    for (;;) {
        FrameReader frame = Receive();
        bool finish = frame.Code() == Message::Finish;
        server_->Serve(frame);
        if (finish)
            return;
    }
}

void Channel::WaitUntilClosed() {
    // Nothing is served any more, but every request still has its answer,
    // an empty one, so that the page side never waits for one.
    for (;;) {
        uint32_t length = 0;
        if (!ReadAll(&length, sizeof length))
            return;
        std::string bytes(length, '\0');
        if (length > 0 && !ReadAll(&bytes[0], length))
            return;
        // A Release expects no answer, so sending one would put an unasked frame in the pipe.
        if (length > 0 && FrameReader(std::move(bytes)).Code() != Message::Release) {
            FrameWriter answer(Message::Answer);
            Send(answer);
        }
    }
}

HANDLE Channel::PageHandle() const { return to_; }

}  // namespace host
