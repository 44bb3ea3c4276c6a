#include "Server.h"

#include "Log.h"
#include "RateLimit.h"
#include "UnprovenConnections.h"
#include "ViewSession.h"

#include <boost/asio.hpp>
#include <boost/beast.hpp>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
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

namespace {
class HttpSession;
}  // namespace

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
    // The page connections' own threads, and the answers they wait for.
    std::mutex sessionsMutex;
    std::condition_variable sessionsChanged;
    std::set<HttpSession*> sessions;
    std::mutex answersMutex;
    std::condition_variable answered;
    std::atomic<bool> stopping{false};
    UnprovenConnections unproven;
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
    EventSession(State& state, tcp::socket&& socket, std::string origin, uint64_t number)
        : state_(state), counted_(state.connections), ws_(std::move(socket)), origin_(std::move(origin)),
          number_(number), rate_(state.limits.eventMessagesPerSecond, state.limits.eventMessagesPerSecond),
          due_(ws_.get_executor()) {}
    ~EventSession() { state_.unproven.Remove(number_); }

    void Accept(Request request) {
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        ws_.read_message_max(state_.limits.eventMessageBytes);
        // Whole messages: fragments cost far more than they save here.
        ws_.auto_fragment(false);
        // Until it names its page's token, any program may have opened it.
        std::weak_ptr<EventSession> weak = shared_from_this();
        auto close = [weak] {
            if (auto self = weak.lock())
                net::post(self->ws_.get_executor(), [self] { beast::get_lowest_layer(self->ws_).close(); });
        };
        state_.unproven.Add(number_, close);
        due_.expires_after(state_.limits.unprovenIdle);
        due_.async_wait([close](beast::error_code error) {
            if (!error)
                close();
        });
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
        due_.cancel();
        state_.unproven.Remove(number_);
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
    net::steady_timer due_;
    bool ended_ = false;
};

// One page connection, served on a thread of its own with blocking calls
// until it ends or becomes a WebSocket. Under Wine a blocking round trip
// costs what a native server's does; through the completion port and the
// network threads it cost a fifth more, and a member call is one round trip.
class HttpSession {
    static constexpr size_t ReadBytes = 16 * 1024;

public:
    HttpSession(State& state, tcp::socket&& socket)
        : state_(state), counted_(state.connections), socket_(std::move(socket)), native_(socket_.native_handle()),
          number_(++state.connectionsMade) {}
    ~HttpSession() { state_.unproven.Remove(number_); }

    // From Stop, under the sessions' lock: a blocked read or write returns.
    void Shutdown() {
        if (!handedOn_)
            ::shutdown(native_, SD_BOTH);
    }

    // Runs on the session's own thread.
    void Serve() {
        SetTimeout(SO_SNDTIMEO, static_cast<DWORD>(std::chrono::milliseconds(state_.limits.idle).count()));
        while (Read()) {
        }
    }

private:
    // False once the connection is done with.
    bool Read() {
        http::request_parser<http::string_body> parser;
        parser.header_limit(static_cast<uint32_t>(state_.limits.headerBytes));
        parser.body_limit(state_.limits.bodyBytes);
        // The whole request must come within the limit, however slowly it
        // trickles: the parser is fed here, each read waiting only for what
        // is left of the time. A connection that has shown no live page's
        // token has less of it, and may be closed for another's room.
        beast::error_code error;
        auto due = std::chrono::steady_clock::now() + (proven_ ? state_.limits.idle : state_.limits.unprovenIdle);
        Waiting waiting(*this, !proven_);
        while (!parser.is_done()) {
            if (buffer_.size() > 0) {
                size_t used = parser.put(buffer_.data(), error);
                buffer_.consume(used);
                if (error == http::error::need_more)
                    error = {};
                if (error || parser.is_done())
                    break;
                if (used > 0)
                    continue;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            WaitAtMost(static_cast<DWORD>(left.count()));
            size_t read = socket_.read_some(buffer_.prepare(ReadBytes), error);
            if (error)
                return false;
            buffer_.commit(read);
        }
        waiting.End();
        if (state_.stopping)
            return false;
        if (error == http::error::body_limit) {
            Log("refused a request over " + std::to_string(state_.limits.bodyBytes) + " bytes");
            return Write(Plain(413, 11, "the request is too large"), true);
        }
        if (error == http::error::header_limit) {
            Log("refused a request whose header is over " + std::to_string(state_.limits.headerBytes) + " bytes");
            return Write(Plain(431, 11, "the request's header is too large"), true);
        }
        if (error) {
            Log("refused a malformed request: " + error.message());
            return Write(Plain(400, 11, "malformed request"), true);
        }
        return Handle(parser.release());
    }

    bool Handle(Request request) {
        unsigned version = request.version();
        bool close = !request.keep_alive();
        proven_ = false;
        // Where the request goes, where it comes from and where it ends are
        // said once: with two, one reader could take the first and another
        // the second.
        for (http::field field : {http::field::host, http::field::origin, http::field::content_length,
                                  http::field::transfer_encoding}) {
            if (request.count(field) > 1) {
                Log("refused a request with more than one " + std::string(http::to_string(field)) + " header");
                return Write(Plain(400, version, "a header that must come once came more than once"), true);
            }
        }
        std::string host = Field(request, http::field::host);
        if (!state_.policy.HostAllowed(host, state_.port)) {
            Log("refused a request for the host " + Printable(host));
            return Write(Plain(403, version, "not a host of this server"), true);
        }
        std::string target(request.target());
        std::string path = target.substr(0, target.find('?'));
        std::string origin = Field(request, http::field::origin);
        bool allowed = state_.policy.OriginAllowed(origin);
        if (path == ScriptPath) {
            // A <script src> sends no Origin; one that names its origin must be allowed.
            if (!origin.empty() && !allowed) {
                Log("refused the script to the origin " + Printable(origin));
                return Write(Plain(403, version, "origin not allowed"), close);
            }
            if (request.method() != http::verb::get && request.method() != http::verb::head)
                return Write(Plain(405, version, "the script is only read"), close);
            auto response = std::make_shared<Response>(http::status::ok, version);
            response->set(http::field::content_type, "text/javascript; charset=utf-8");
            response->set(http::field::cache_control, "no-cache");
            response->set("X-Content-Type-Options", "nosniff");
            if (request.method() == http::verb::get)
                response->body() = PageScript;
            response->prepare_payload();
            return Write(response, close);
        }
        if (path != ApiPath && path != EventsPath && path != ViewPath)
            return Write(Plain(404, version, "not found"), close);
        if (!allowed) {
            Log("refused the origin " + (origin.empty() ? std::string("(none)") : Printable(origin)) + " at " +
                Printable(path));
            return Write(Plain(403, version, "origin not allowed"), close);
        }
        if (path == EventsPath || path == ViewPath) {
            if (!websocket::is_upgrade(request))
                return Write(Plain(400, version, "the events are a WebSocket"), close);
            // The WebSocket sessions run on the network threads, with their own timeouts.
            SetTimeout(SO_RCVTIMEO, 0);
            SetTimeout(SO_SNDTIMEO, 0);
            {
                std::lock_guard<std::mutex> lock(state_.sessionsMutex);
                handedOn_ = true;
            }
            ViewLimits view;
            view.tokenDue = state_.limits.unprovenIdle;
            if (path == ViewPath)
                StartViewSession(std::move(socket_), std::move(request), origin, ++state_.connectionsMade,
                                 state_.connections, state_.unproven, state_.thread, state_.host, view);
            else
                std::make_shared<EventSession>(state_, std::move(socket_), origin, ++state_.connectionsMade)
                    ->Accept(std::move(request));
            return false;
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
            return Write(response, close);
        }
        if (request.method() != http::verb::post)
            return Write(Plain(405, version, "the API takes POST"), close);
        return Call(std::move(origin), std::move(request.body()), version, close);
    }

    // The request is the plug-in's, on its window thread; the session waits
    // for the answer, or for the server to stop.
    bool Call(std::string origin, std::string body, unsigned version, bool close) {
        auto pending = std::make_shared<PendingAnswer>();
        State& state = state_;
        state_.thread.Post([&state, pending, origin, body = std::move(body)] {
            // A request that fails in the bridge (out of memory) is still
            // answered, or its connection would wait for ever.
            ApiAnswer answer{500, "{\"error\":\"the bridge failed on the request\"}", std::string(), std::string()};
            try {
                answer = state.host.Request(origin, body);
            } catch (const std::exception& error) {
                Log(std::string("the bridge failed on a request: ") + error.what());
            }
            std::string touched = answer.touchedPage;
            {
                std::lock_guard<std::mutex> lock(state.answersMutex);
                pending->answer = std::move(answer);
                pending->done = true;
                state.answered.notify_all();
            }
            if (!touched.empty())
                state.host.Touched(touched);
        });
        // Most answers come within a fraction of a millisecond: the session
        // yields for them a while before it sleeps, since under Wine a
        // wake-up costs as much as the call itself.
        auto yieldUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
        while (!pending->done && std::chrono::steady_clock::now() < yieldUntil)
            SwitchToThread();
        if (!pending->done) {
            std::unique_lock<std::mutex> lock(state_.answersMutex);
            state_.answered.wait(lock, [&] { return pending->done || state_.stopping; });
            if (!pending->done)
                return false;
        }
        ApiAnswer& answer = pending->answer;
        // A page's own connection waits for the window thread's answers
        // from now on, on its processor.
        if (!answer.touchedPage.empty() && !shared_) {
            state_.thread.ShareProcessor();
            shared_ = true;
        }
        proven_ = !answer.touchedPage.empty();
        auto response = std::make_shared<Response>(static_cast<http::status>(answer.status), version);
        response->set(http::field::content_type, "application/json");
        response->set(http::field::cache_control, "no-store");
        Cors(*response, origin);
        response->body() = std::move(answer.body);
        response->prepare_payload();
        if (!answer.newPage.empty())
            ExpectConnection(state_, answer.newPage);
        return Write(response, close);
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

    // Only a connection whose request named a live page's token stays open.
    bool Write(const std::shared_ptr<Response>& response, bool close) {
        close = close || !proven_;
        response->keep_alive(!close);
        beast::error_code error;
        http::write(socket_, *response, error);
        if (error || close) {
            socket_.shutdown(tcp::socket::shutdown_send, error);
            if (!error)
                Drain();
            return false;
        }
        return true;
    }

    // What the client still sends (the body of a refused request) is read
    // and dropped a short while, so that closing does not reset the
    // connection before the client has read its answer; meanwhile another
    // connection may take its room.
    void Drain() {
        Waiting waiting(*this, true);
        SetTimeout(SO_RCVTIMEO, 500);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        char scratch[16 * 1024];
        beast::error_code error;
        while (!error && !state_.stopping && std::chrono::steady_clock::now() < until)
            socket_.read_some(net::buffer(scratch), error);
    }

    // A read waits at most what is left of the request's time, give or take
    // a second: under Wine each change of the timeout is a call to the Wine
    // server, which a request on a kept connection need not pay.
    void WaitAtMost(DWORD milliseconds) {
        if (readTimeout_ && milliseconds + 1000 >= readTimeout_ && milliseconds <= readTimeout_ + 1000)
            return;
        SetTimeout(SO_RCVTIMEO, milliseconds);
        readTimeout_ = milliseconds;
    }

    // A connection left idle, or a page that reads no answer, frees its thread.
    void SetTimeout(int option, DWORD milliseconds) {
        ::setsockopt(native_, SOL_SOCKET, option, reinterpret_cast<const char*>(&milliseconds), sizeof milliseconds);
    }

    struct PendingAnswer {
        ApiAnswer answer;
        std::atomic<bool> done{false};
    };

    // Among the unproven connections for as long as it waits.
    class Waiting {
    public:
        Waiting(HttpSession& session, bool unproven) : session_(session), unproven_(unproven) {
            if (unproven_)
                session_.state_.unproven.Add(session_.number_, [&session] { session.Shutdown(); });
        }
        ~Waiting() { End(); }
        Waiting(const Waiting&) = delete;
        Waiting& operator=(const Waiting&) = delete;
        void End() {
            if (unproven_)
                session_.state_.unproven.Remove(session_.number_);
            unproven_ = false;
        }

    private:
        HttpSession& session_;
        bool unproven_;
    };

    State& state_;
    Counted counted_;
    tcp::socket socket_;
    const SOCKET native_;
    const uint64_t number_;
    // The last request named a live page's token.
    bool proven_ = false;
    bool shared_ = false;
    DWORD readTimeout_ = 0;
    bool handedOn_ = false;
    beast::flat_buffer buffer_;
};

// The session's thread: it is registered, so that Stop can end its
// connection, until its socket is closed or handed on.
void RunSession(State& state, std::unique_ptr<HttpSession> session) {
    // What a session throws ends its connection, never the bridge.
    try {
        session->Serve();
    } catch (const std::exception& error) {
        Log(std::string("the bridge failed on a connection: ") + error.what());
    } catch (...) {
        Log("the bridge failed on a connection");
    }
    // Gone from the register together with its socket, so that Stop never
    // shuts down a closed one and knows when the last session has ended.
    std::lock_guard<std::mutex> lock(state.sessionsMutex);
    state.sessions.erase(session.get());
    session.reset();
    state.sessionsChanged.notify_all();
}

// The session counts as a connection from its accept on.
void StartSession(State& state, tcp::socket socket) {
    std::unique_ptr<HttpSession> session(new HttpSession(state, std::move(socket)));
    HttpSession* registered = session.get();
    std::lock_guard<std::mutex> lock(state.sessionsMutex);
    if (state.stopping)
        return;
    try {
        std::thread(RunSession, std::ref(state), std::move(session)).detach();
        state.sessions.insert(registered);
    } catch (const std::system_error&) {
        Log("refused a connection: no thread to serve it");
    }
}

void Accept(State& state) {
    state.acceptor.async_accept(net::make_strand(state.context), [&state](beast::error_code error, tcp::socket socket) {
        if (error == net::error::operation_aborted)
            return;
        if (!error) {
            // The oldest connection of those that showed no token makes room;
            // with none, a connection beyond the limit is closed at once.
            bool full = state.connections >= state.limits.connections ||
                        state.unproven.Count() >= state.limits.unprovenConnections;
            if (full && state.unproven.CloseOldest()) {
                static std::atomic<unsigned> closed{0};
                if (closed++ % 100 == 0)
                    Log("closed a connection that showed no page's token, to make room for a new one");
                full = false;
            }
            if (full) {
                static std::atomic<unsigned> refused{0};
                if (refused++ % 100 == 0)
                    Log("refused connections beyond " + std::to_string(state.limits.connections));
                beast::error_code ignored;
                socket.close(ignored);
            } else {
                // Each answer goes out whole at once: nothing waits to be coalesced.
                beast::error_code ignored;
                socket.set_option(tcp::no_delay(true), ignored);
                StartSession(state, std::move(socket));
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
    {
        std::lock_guard<std::mutex> lock(state_->answersMutex);
        state_->stopping = true;
        state_->answered.notify_all();
    }
    {
        std::unique_lock<std::mutex> lock(state_->sessionsMutex);
        for (HttpSession* session : state_->sessions)
            session->Shutdown();
        state_->sessionsChanged.wait(lock, [this] { return state_->sessions.empty(); });
    }
    state_->context.stop();
    for (std::thread& thread : state_->threads)
        thread.join();
    state_->threads.clear();
}

}  // namespace bridge
