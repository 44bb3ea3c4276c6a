/*
 * Holds the close function of each waiting connection in a map under one mutex; the map's order by
 * number puts the oldest first.
 */
#include "UnprovenConnections.h"

namespace bridge {

void UnprovenConnections::Add(uint64_t number, std::function<void()> close) {
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_[number] = std::move(close);
}

void UnprovenConnections::Remove(uint64_t number) {
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_.erase(number);
}

size_t UnprovenConnections::Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_.size();
}

// The close function must not call back into this object, since the mutex it is called under is
// not recursive.
bool UnprovenConnections::CloseOldest() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (waiting_.empty())
        return false;
    std::function<void()> close = std::move(waiting_.begin()->second);
    waiting_.erase(waiting_.begin());
    // Under the lock, so that the connection cannot end meanwhile.
    close();
    return true;
}

}  // namespace bridge
