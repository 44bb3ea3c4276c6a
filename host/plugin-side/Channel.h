// The plug-in side's end of the two pipes to the page side. A request waits
// for its answer and meanwhile serves the page side's own requests, which
// may make requests of their own: calls nest both ways to any depth.
#ifndef MORVANE_HOST_CHANNEL_H
#define MORVANE_HOST_CHANNEL_H

#include "Frame.h"

#include <windows.h>

#include <string>

namespace host {

class RequestServer {
public:
    virtual ~RequestServer() = default;
    // Serves one request of the page side; answers with an Answer frame, or
    // nothing for a message that has none.
    virtual void Serve(FrameReader& request) = 0;
};

class Channel {
public:
    // The FIFOs the page side made, as Windows paths.
    Channel(const std::string& fromPage, const std::string& toPage);
    virtual ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    bool IsOpen() const;
    void SetServer(RequestServer* server);

    void Send(FrameWriter& frame);
    // Sends the request and serves the page side until its answer comes.
    FrameReader Request(FrameWriter& request);
    // Serves requests until the page side's Finish has been answered.
    void ServeUntilFinished();
    // Waits for the page side to close its end, answering each request that
    // still comes with an empty Answer.
    void WaitUntilClosed();
    // The handle to the page side, for a message written without the heap.
    HANDLE PageHandle() const;

private:
    // The next frame; when the page side has gone, the plug-in side ends:
    // there is no one left to answer.
    FrameReader Receive();
    bool ReadAll(void* data, DWORD size);

    HANDLE from_;
    HANDLE to_;
    RequestServer* server_ = nullptr;
};

}  // namespace host

#endif
