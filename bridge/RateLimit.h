// A limit on how often something may happen: a bucket of `burst` tokens
// that fills at `perSecond`, one token for each time.
#ifndef MORVANE_BRIDGE_RATE_LIMIT_H
#define MORVANE_BRIDGE_RATE_LIMIT_H

#include <chrono>

namespace bridge {

class RateLimit {
public:
    RateLimit(double perSecond, double burst) : perSecond_(perSecond), burst_(burst), tokens_(burst) {}

    bool Take() {
        auto now = std::chrono::steady_clock::now();
        tokens_ += std::chrono::duration<double>(now - last_).count() * perSecond_;
        if (tokens_ > burst_)
            tokens_ = burst_;
        last_ = now;
        if (tokens_ < 1)
            return false;
        tokens_ -= 1;
        return true;
    }

private:
    double perSecond_;
    double burst_;
    double tokens_;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

}  // namespace bridge

#endif
