// The connections that have shown no live page's token: any local page or
// program can open them, so they may hold only a share of the connection
// limit, and the rest stays for the pages' own. Each waits to be told
// something (a request, a WebSocket's token) or to finish closing; when a
// new connection finds no room, the oldest of them is closed to make it.
#ifndef MORVANE_BRIDGE_UNPROVEN_CONNECTIONS_H
#define MORVANE_BRIDGE_UNPROVEN_CONNECTIONS_H

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace bridge {

class UnprovenConnections {
public:
    UnprovenConnections() = default;
    virtual ~UnprovenConnections() = default;
    UnprovenConnections(const UnprovenConnections&) = delete;
    UnprovenConnections& operator=(const UnprovenConnections&) = delete;

    // Connection `number` (numbers grow with age) waits; `close` ends it
    // from any thread, and the connection stays alive until Remove returns.
    void Add(uint64_t number, std::function<void()> close);
    void Remove(uint64_t number);
    size_t Count() const;
    // Closes the oldest; false when none waits.
    bool CloseOldest();

private:
    mutable std::mutex mutex_;
    std::map<uint64_t, std::function<void()>> waiting_;
};

}  // namespace bridge

#endif
