// The bridge's server on 127.0.0.1: HTTP/1.1 and WebSocket through
// Boost.Beast, on threads of its own: each HTTP connection on one of its
// own, the WebSockets on the network threads. It serves the page script,
// the page API (each request handed to the plug-in's window thread as a
// task) and each page's WebSocket, on which the page's queued calls go out.
// Every request is checked before anything else: its Host, its Origin, its
// size; a connection beyond the limit is closed at once.
#ifndef MORVANE_BRIDGE_SERVER_H
#define MORVANE_BRIDGE_SERVER_H

#include "OriginPolicy.h"
#include "PluginHost.h"
#include "WindowThread.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace bridge {

struct ServerLimits {
    size_t connections = 64;
    // Of them, those that have shown no live page's token (see
    // UnprovenConnections); they also close after each answer, and their
    // request, or a WebSocket's token, must come within unprovenIdle.
    size_t unprovenConnections = 48;
    std::chrono::seconds unprovenIdle{5};
    size_t headerBytes = 8 * 1024;
    size_t bodyBytes = 1024 * 1024;
    size_t eventMessageBytes = 1024;
    double eventMessagesPerSecond = 10;
    size_t queuedCalls = 100000;
    std::chrono::seconds idle{30};
    std::chrono::seconds connectionDue{10};
};

// Fixed paths: the script and the API.
constexpr char ScriptPath[] = "/npmorvane.js";
constexpr char ApiPath[] = "/npmorvane/api";
constexpr char EventsPath[] = "/npmorvane/events";

class Server {
public:
    Server(const OriginPolicy& policy, WindowThread& thread, PluginHost& host, ServerLimits limits = ServerLimits());
    virtual ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds 127.0.0.1:port (0: a free port) and starts the network threads;
    // false, with the reason, when the port cannot be had.
    bool Start(uint16_t port, unsigned threads, std::string& problem);
    uint16_t Port() const;
    void Stop();

    // The listener and the sessions share it.
    struct State;

private:
    std::unique_ptr<State> state_;
};

// The page script, built into the program.
extern const char PageScript[];

}  // namespace bridge

#endif
