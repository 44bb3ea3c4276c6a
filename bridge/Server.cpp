#include "Server.h"

#include "Log.h"
#include "RateLimit.h"
#include "ViewSession.h"

#include <boost/asio.hpp>
#include <boost/beast.hpp>

#include <atomic>
#include <deque>
#include <thread>
#include <vector>

namespace bridge {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

struct Server::State {
    State(const OriginPolicy& policy, WindowThread& thread, PluginHost& host, ServerLimits limits)
        : policy(policy), thread(thread), host(host), limits(limits), acceptor(context) {}

    const OriginPolicy& policy;
    WindowThread& thread;
    PluginHost& host;
    ServerLimits limits;
    net::io_context context;
    tcp::acceptor acceptor;
    uint16_t port = 0;
    std::atomic<size_t> connections{0};
    std::atomic<uint64_t> connectionsMade{0};
    std::vector<std::thread> threads;
};

namespace {

using State = Server::State;

// Counts a connection for as long as its session lives.
class Counted {
public:
    explicit Counted(std::atomic<size_t>& count) : count_(count) { ++count_; }
    ~Counted() { --count_; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

private:
    std::atomic<size_t>& count_;
};

std::string Field(const Request& request, http::field field) {
    auto found = request.find(field);
    return found == request.end() ? std::string() : std::string(found->value());
}

std::string Printable(std::string text) {
    if (text.size() > 200)
        text = text.substr(0, 200) + "...";
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
            c = '?';
    return text;
}

std::shared_ptr<Response> Plain(int status, unsigned version, const std::string& text) {
    auto response = std::make_shared<Response>(static_cast<http::status>(status), version);
    response->set(http::field::content_type, "text/plain; charset=utf-8");
    response->set(http::field::cache_control, "no-store");
    response->set("X-Content-Type-Options", "nosniff");
    response->body() = text + "\n";
    response->prepare_payload();
    return response;
}

class EventSession : public std::enable_shared_from_this<EventSession> {
public:
    EventSession(State& state, tcp::socket&& socket, std::string origin)
        : state_(state), counted_(state.connections), ws_(std::move(socket)), origin_(std::move(origin)),
          number_(++state.connectionsMade), rate_(state.limits.eventMessagesPerSecond, state.limits.eventMessagesPerSecond) {}

    void Accept(Request request) {
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        ws_.read_message_max(state_.limits.eventMessageBytes);
        // Whole messages: fragments cost far more than they save here.
        ws_.auto_fragment(false);
        ws_.async_accept(request, [self = shared_from_this()](beast::error_code error) {
            if (!error)
                self->Read();
        });
    }

    // From the window thread.
    void Send(std::string message) {
        net::post(ws_.get_executor(), [self = shared_from_this(), message = std::move(message)]() mutable {
            if (self->queue_.size() >= self->state_.limits.queuedCalls) {
                Log("a page's connection closed: it took none of its " + std::to_string(self->queue_.size()) +
                    " queued calls");
                beast::get_lowest_layer(self->ws_).close();
                return;
            }
            self->queue_.push_back(std::move(message));
            if (self->queue_.size() == 1)
                self->Write();
        });
    }

private:
    void Read() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, size_t) { self->OnRead(error); });
    }

    void OnRead(beast::error_code error) {
        if (error) {
            Ended();
            return;
        }
        std::string message = beast::buffers_to_string(buffer_.data());
        buffer_.consume(buffer_.size());
        // The page says one thing, its token, first; anything more, or too
        // fast, ends the connection.
        if (!token_.empty() || !rate_.Take() || message.size() != 32) {
            Log("closed a page's connection that sent what no page sends");
            beast::get_lowest_layer(ws_).close();
            Ended();
            return;
        }
        token_ = message;
        std::weak_ptr<EventSession> weak = shared_from_this();
        EventSink sink = [weak](std::string call) {
            if (auto self = weak.lock())
                self->Send(std::move(call));
        };
        PluginHost& host = state_.host;
        state_.thread.Post([&host, weak, token = token_, origin = origin_, number = number_, sink] {
            if (host.Connect(token, origin, number, sink))
                return;
            if (auto self = weak.lock())
                net::post(self->ws_.get_executor(), [self] { beast::get_lowest_layer(self->ws_).close(); });
        });
        Read();
    }

    void Write() {
        ws_.text(true);
        ws_.async_write(net::buffer(queue_.front()), [self = shared_from_this()](beast::error_code error, size_t) {
            if (error)
                return;
            self->queue_.pop_front();
            if (!self->queue_.empty())
                self->Write();
        });
    }

    void Ended() {
        if (ended_ || token_.empty())
            return;
        ended_ = true;
        PluginHost& host = state_.host;
        state_.thread.Post([&host, token = token_, number = number_] { host.Disconnect(token, number); });
    }

    State& state_;
    Counted counted_;
    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer buffer_;
    std::deque<std::string> queue_;
    std::string origin_;
    std::string token_;
    uint64_t number_;
    RateLimit rate_;
    bool ended_ = false;
};

class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(State& state, tcp::socket&& socket)
        : state_(state), counted_(state.connections), stream_(std::move(socket)) {}

    void Run() {
        net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->Read(); });
    }

private:
    void Read() {
        parser_.emplace();
        parser_->header_limit(static_cast<uint32_t>(state_.limits.headerBytes));
        parser_->body_limit(state_.limits.bodyBytes);
        stream_.expires_after(state_.limits.idle);
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code error, size_t) { self->OnRead(error); });
    }

    void OnRead(beast::error_code error) {
        if (error == http::error::end_of_stream || error == beast::error::timeout || error == net::error::eof ||
            error == net::error::connection_reset || error == net::error::operation_aborted) {
            Close();
            return;
        }
        if (error == http::error::body_limit) {
            Log("refused a request over " + std::to_string(state_.limits.bodyBytes) + " bytes");
            Write(Plain(413, 11, "the request is too large"), true);
            return;
        }
        if (error == http::error::header_limit) {
            Log("refused a request whose header is over " + std::to_string(state_.limits.headerBytes) + " bytes");
            Write(Plain(431, 11, "the request's header is too large"), true);
            return;
        }
        if (error) {
            Log("refused a malformed request: " + error.message());
            Write(Plain(400, 11, "malformed request"), true);
            return;
        }
        Handle(parser_->release());
    }

    void Handle(Request request) {
        unsigned version = request.version();
        bool close = !request.keep_alive();
        std::string host = Field(request, http::field::host);
        if (!state_.policy.HostAllowed(host, state_.port)) {
            Log("refused a request for the host " + Printable(host));
            Write(Plain(403, version, "not a host of this server"), true);
            return;
        }
        std::string target(request.target());
        std::string path = target.substr(0, target.find('?'));
        std::string origin = Field(request, http::field::origin);
        bool allowed = state_.policy.OriginAllowed(origin);
        if (path == ScriptPath) {
            // A <script src> sends no Origin; one that names its origin must be allowed.
            if (!origin.empty() && !allowed) {
                Log("refused the script to the origin " + Printable(origin));
                Write(Plain(403, version, "origin not allowed"), close);
                return;
            }
            if (request.method() != http::verb::get && request.method() != http::verb::head) {
                Write(Plain(405, version, "the script is only read"), close);
                return;
            }
            auto response = std::make_shared<Response>(http::status::ok, version);
            response->set(http::field::content_type, "text/javascript; charset=utf-8");
            response->set(http::field::cache_control, "no-cache");
            response->set("X-Content-Type-Options", "nosniff");
            if (request.method() == http::verb::get)
                response->body() = PageScript;
            response->prepare_payload();
            Write(response, close);
            return;
        }
        if (path != ApiPath && path != EventsPath && path != ViewPath) {
            Write(Plain(404, version, "not found"), close);
            return;
        }
        if (!allowed) {
            Log("refused the origin " + (origin.empty() ? std::string("(none)") : Printable(origin)) + " at " +
                Printable(path));
            Write(Plain(403, version, "origin not allowed"), close);
            return;
        }
        if (path == EventsPath || path == ViewPath) {
            if (!websocket::is_upgrade(request)) {
                Write(Plain(400, version, "the events are a WebSocket"), close);
                return;
            }
            stream_.expires_never();
            if (path == ViewPath) {
                StartViewSession(stream_.release_socket(), std::move(request), origin, ++state_.connectionsMade,
                                 state_.connections, state_.thread, state_.host);
                return;
            }
            std::make_shared<EventSession>(state_, stream_.release_socket(), origin)->Accept(std::move(request));
            return;
        }
        if (request.method() == http::verb::options) {
            auto response = std::make_shared<Response>(http::status::no_content, version);
            Cors(*response, origin);
            response->set(http::field::access_control_allow_methods, "POST");
            response->set(http::field::access_control_allow_headers, "Content-Type");
            response->set(http::field::access_control_max_age, "600");
            if (request.find("Access-Control-Request-Private-Network") != request.end())
                response->set("Access-Control-Allow-Private-Network", "true");
            response->prepare_payload();
            Write(response, close);
            return;
        }
        if (request.method() != http::verb::post) {
            Write(Plain(405, version, "the API takes POST"), close);
            return;
        }
        Call(std::move(origin), std::move(request.body()), version, close);
    }

    void Call(std::string origin, std::string body, unsigned version, bool close) {
        // The session lives until its answer is written.
        auto self = shared_from_this();
        auto executor = stream_.get_executor();
        State& state = state_;
        state_.thread.Post([&state, self, executor, origin = std::move(origin), body = std::move(body), version,
                            close] {
            ApiAnswer answer = state.host.Request(origin, body);
            auto response = std::make_shared<Response>(static_cast<http::status>(answer.status), version);
            response->set(http::field::content_type, "application/json");
            response->set(http::field::cache_control, "no-store");
            Cors(*response, origin);
            response->body() = std::move(answer.body);
            response->prepare_payload();
            std::string page = std::move(answer.newPage);
            net::post(executor, [&state, self, response, close, page] {
                if (!page.empty())
                    ExpectConnection(state, page);
                self->Write(response, close);
            });
        });
    }

    // A page whose WebSocket does not come in time goes, with its embeddings.
    static void ExpectConnection(State& state, const std::string& page) {
        auto timer = std::make_shared<net::steady_timer>(state.context, state.limits.connectionDue);
        timer->async_wait([&state, timer, page](beast::error_code error) {
            if (error)
                return;
            PluginHost& host = state.host;
            state.thread.Post([&host, page] { host.CloseIfUnconnected(page); });
        });
    }

    static void Cors(Response& response, const std::string& origin) {
        response.set(http::field::access_control_allow_origin, origin);
        response.set(http::field::vary, "Origin");
    }

    void Write(std::shared_ptr<Response> response, bool close) {
        response->keep_alive(!close);
        http::async_write(stream_, *response,
                          [self = shared_from_this(), response, close](beast::error_code error, size_t) {
                              if (error || close)
                                  self->Close();
                              else
                                  self->Read();
                          });
    }

    void Close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.close();
    }

    State& state_;
    Counted counted_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
};

void Accept(State& state) {
    state.acceptor.async_accept(net::make_strand(state.context), [&state](beast::error_code error, tcp::socket socket) {
        if (error == net::error::operation_aborted)
            return;
        if (!error) {
            if (state.connections >= state.limits.connections) {
                // Closed at once: a connection beyond the limit gets nothing.
                static std::atomic<unsigned> refused{0};
                if (refused++ % 100 == 0)
                    Log("refused connections beyond " + std::to_string(state.limits.connections));
                beast::error_code ignored;
                socket.close(ignored);
            } else {
                // Each answer goes out whole at once: nothing waits to be coalesced.
                beast::error_code ignored;
                socket.set_option(tcp::no_delay(true), ignored);
                std::make_shared<HttpSession>(state, std::move(socket))->Run();
            }
        }
        Accept(state);
    });
}

}  // namespace

Server::Server(const OriginPolicy& policy, WindowThread& thread, PluginHost& host, ServerLimits limits)
    : state_(new State(policy, thread, host, limits)) {}

Server::~Server() { Stop(); }

bool Server::Start(uint16_t port, unsigned threads, std::string& problem) {
    beast::error_code error;
    tcp::endpoint endpoint(net::ip::make_address_v4("127.0.0.1"), port);
    state_->acceptor.open(endpoint.protocol(), error);
    if (!error)
        state_->acceptor.bind(endpoint, error);
    if (!error)
        state_->acceptor.listen(net::socket_base::max_listen_connections, error);
    if (error) {
        problem = error.message();
        return false;
    }
    state_->port = state_->acceptor.local_endpoint().port();
    Accept(*state_);
    for (unsigned i = 0; i < threads; ++i)
        state_->threads.emplace_back([this] { state_->context.run(); });
    return true;
}

uint16_t Server::Port() const { return state_->port; }

void Server::Stop() {
    state_->context.stop();
    for (std::thread& thread : state_->threads)
        thread.join();
    state_->threads.clear();
}

}  // namespace bridge
