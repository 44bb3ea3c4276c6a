/*
 * Runs one page's view WebSocket. Accept starts the handshake and the token timer, then Read and
 * OnRead take turns: the first message becomes the token and leads to Connect, later ones go to
 * the host. Calls to the host run as tasks on the window thread, and what comes of them is posted
 * back to the stream's executor. Pending socket operations own the session through shared
 * pointers, while the timer, the tasks and the sink hold weak ones.
 */
#include "ViewSession.h"

#include "Log.h"
#include "RateLimit.h"

#include <boost/asio.hpp>
#include <boost/beast.hpp>

#include <deque>
#include <memory>
#include <utility>

namespace bridge {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

namespace {

const size_t TokenLength = 32;

class ViewSession : public std::enable_shared_from_this<ViewSession> {
public:
    ViewSession(net::ip::tcp::socket&& socket, std::string origin, uint64_t number, std::atomic<size_t>& connections,
                UnprovenConnections& unproven, WindowThread& thread, PluginHost& host, ViewLimits limits)
        : ws_(std::move(socket)), origin_(std::move(origin)), number_(number), connections_(connections),
          unproven_(unproven), thread_(thread), host_(host), limits_(limits),
          rate_(limits.messagesPerSecond, limits.messagesPerSecond), due_(ws_.get_executor()) {
        ++connections_;
    }
    // Runs when the last pending operation has let go. Remove does nothing for a session that
    // already left the list by naming its token.
    ~ViewSession() {
        unproven_.Remove(number_);
        --connections_;
    }
    ViewSession(const ViewSession&) = delete;
    ViewSession& operator=(const ViewSession&) = delete;

    void Accept(beast::http::request<beast::http::string_body> request) {
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        // A small frame goes at once: waiting for the page's acknowledgement
        // of the one before (Nagle's rule) would hold it for the page's
        // delayed ACK, tens of milliseconds.
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().set_option(net::ip::tcp::no_delay(true), ignored);
        ws_.read_message_max(limits_.messageBytes);
        // Whole messages: a frame in fragments costs far more than it saves.
        ws_.auto_fragment(false);
        // Until it names its page's token, any program may have opened it.
        std::weak_ptr<ViewSession> weak = shared_from_this();
        // The timer calls this, and so does UnprovenConnections with its lock held, so it only
        // posts the refusal. A shared pointer here would let the list keep the session alive, and
        // the destructor's Remove would not run.
        auto close = [weak] {
            if (auto self = weak.lock())
                net::post(self->ws_.get_executor(), [self] { self->Refuse("named no token in time"); });
        };
        unproven_.Add(number_, close);
        due_.expires_after(limits_.tokenDue);
        due_.async_wait([close](beast::error_code error) {
            if (!error)
                close();
        });
        ws_.async_accept(request, [self = shared_from_this()](beast::error_code error) {
            if (!error)
                self->Read();
        });
    }

private:
    struct Outgoing {
        std::string message;
        bool binary;
    };

    void Read() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, size_t) { self->OnRead(error); });
    }

    void OnRead(beast::error_code error) {
        if (error) {
            Ended();
            return;
        }
        std::string message = beast::buffers_to_string(buffer_.data());
        // The next read appends to the buffer, so this message must leave it first.
        buffer_.consume(buffer_.size());
        // A binary message is refused before it takes from the rate. Only the first message has a
        // fixed length; later ones are bounded by read_message_max.
        if (!ws_.got_text() || !rate_.Take() || (token_.empty() && message.size() != TokenLength)) {
            Refuse("sent what no page sends");
            return;
        }
        if (token_.empty()) {
            token_ = message;
            due_.cancel();
            unproven_.Remove(number_);
            // Connect posts its task before the next Read starts, so the window thread runs
            // ConnectView ahead of every ViewReceived of this session.
            Connect();
        } else {
            // The task carries copies and the host's reference, since the session may be gone when
            // it runs.
            std::weak_ptr<ViewSession> weak = shared_from_this();
            PluginHost& host = host_;
            thread_.Post([&host, weak, token = token_, number = number_, message = std::move(message)] {
                if (host.ViewReceived(token, number, message))
                    return;
                if (auto self = weak.lock())
                    net::post(self->ws_.get_executor(), [self] { self->Refuse("named no embedding of its page"); });
            });
        }
        Read();
    }

    void Connect() {
        std::weak_ptr<ViewSession> weak = shared_from_this();
        ViewSink sink = [weak](std::string message, bool binary) {
            if (auto self = weak.lock())
                self->Send(std::move(message), binary);
        };
        PluginHost& host = host_;
        thread_.Post([&host, weak, token = token_, origin = origin_, number = number_, sink] {
            if (host.ConnectView(token, origin, number, sink))
                return;
            if (auto self = weak.lock())
                net::post(self->ws_.get_executor(), [self] { self->Refuse("named no page of its origin"); });
        });
    }

    // From the window thread. The queue stays short: an embedding has at
    // most two frames unacknowledged.
    void Send(std::string message, bool binary) {
        net::post(ws_.get_executor(), [self = shared_from_this(), message = std::move(message), binary]() mutable {
            self->queue_.push_back({std::move(message), binary});
            // The front stays queued until it is written, so a size of 1 means that no write is
            // running. With more, the running write's handler goes on to the next, as the stream
            // allows one write at a time.
            if (self->queue_.size() == 1)
                self->Write();
        });
    }

    void Write() {
        ws_.binary(queue_.front().binary);
        // async_write only refers to the message, so it is popped in the handler and not before;
        // push_back on a deque leaves it in place meanwhile.
        ws_.async_write(net::buffer(queue_.front().message), [self = shared_from_this()](beast::error_code error, size_t) {
            if (error)
                return;
            self->queue_.pop_front();
            if (!self->queue_.empty())
                self->Write();
        });
    }

    // Closes the socket without a WebSocket closing handshake. A read still pending then fails and
    // calls Ended again, which finds nothing more to do.
    void Refuse(const char* why) {
        if (closed_)
            return;
        closed_ = true;
        Log(std::string("closed a page's view connection that ") + why);
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
        Ended();
    }

    // Without a token ConnectView was never posted, so there is nothing to disconnect. With one,
    // DisconnectView is posted once, even where the host refused the session.
    void Ended() {
        if (ended_ || token_.empty())
            return;
        ended_ = true;
        PluginHost& host = host_;
        thread_.Post([&host, token = token_, number = number_] { host.DisconnectView(token, number); });
    }

    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer buffer_;
    std::deque<Outgoing> queue_;
    std::string origin_;
    std::string token_;
    uint64_t number_;
    std::atomic<size_t>& connections_;
    UnprovenConnections& unproven_;
    WindowThread& thread_;
    PluginHost& host_;
    ViewLimits limits_;
    RateLimit rate_;
    net::steady_timer due_;
    bool closed_ = false;
    bool ended_ = false;
};

}  // namespace

// Made by make_shared, since Accept needs shared_from_this; after the return the pending handshake
// owns the session.
void StartViewSession(net::ip::tcp::socket&& socket, beast::http::request<beast::http::string_body> request,
                      std::string origin, uint64_t number, std::atomic<size_t>& connections,
                      UnprovenConnections& unproven, WindowThread& thread, PluginHost& host, ViewLimits limits) {
    std::make_shared<ViewSession>(std::move(socket), std::move(origin), number, connections, unproven, thread, host,
                                  limits)
        ->Accept(std::move(request));
}

}  // namespace bridge
