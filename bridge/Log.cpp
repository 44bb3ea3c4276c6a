/*
 * Writes each line in a single locked write and flushes it at once, so lines from several threads
 * stay whole.
 */
#include "Log.h"

#include <cstdio>
#include <mutex>

namespace bridge {

void Log(const std::string& line) {
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    std::string whole = "bridge: " + line + "\n";
    std::fwrite(whole.data(), 1, whole.size(), stdout);
    std::fflush(stdout);
}

}  // namespace bridge
