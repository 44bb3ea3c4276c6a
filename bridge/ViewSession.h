// A page's view connection, the WebSocket at ViewPath: the page names its
// token first, as on its events connection; then the frames of its
// embeddings go out as binary messages and the cursor the control set as
// text, and the page's acknowledgements and input come in, each handed to
// the window thread. A message that is too long, too frequent or not one
// the page script sends ends the connection.
#ifndef MORVANE_BRIDGE_VIEW_SESSION_H
#define MORVANE_BRIDGE_VIEW_SESSION_H

#include "PluginHost.h"
#include "UnprovenConnections.h"
#include "WindowThread.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace bridge {

constexpr char ViewPath[] = "/npmorvane/view";

struct ViewLimits {
    size_t messageBytes = 1024;
    // Pointer moves come at the screen's rate or the mouse's, far below this.
    double messagesPerSecond = 2000;
    std::chrono::seconds tokenDue{5};
};

// Takes over the upgraded request's connection, counted in `connections`
// for as long as it lives, and among the `unproven` ones until it names a
// token, which must come within tokenDue.
void StartViewSession(boost::asio::ip::tcp::socket&& socket,
                      boost::beast::http::request<boost::beast::http::string_body> request, std::string origin,
                      uint64_t number, std::atomic<size_t>& connections, UnprovenConnections& unproven,
                      WindowThread& thread, PluginHost& host, ViewLimits limits = ViewLimits());

}  // namespace bridge

#endif
