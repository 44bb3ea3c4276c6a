/*
 * Activities form a stack in static arrays: a constructor fills the slot at the current depth and
 * raises it, and the destructor puts the old depth back, so they must end in reverse order.
 */
#include "RunActivity.h"

#include <cstring>

namespace host {

namespace {

const unsigned MaxDepth = 16;
const size_t MaxText = 200;

char activities[MaxDepth][MaxText];
volatile unsigned depth = 0;

}  // namespace

RunActivity::RunActivity(const std::string& what) : RunActivity(what.c_str()) {}

RunActivity::RunActivity(const char* what) : depth_(depth) {
    // Deeper activities are counted but not stored: at depth 18 the report says 2 are missing and
    // lists the outer 16.
    if (depth_ < MaxDepth) {
        std::strncpy(activities[depth_], what, MaxText - 1);
        activities[depth_][MaxText - 1] = '\0';
    }
    depth = depth_ + 1;
}

RunActivity::~RunActivity() { depth = depth_; }

void WriteRunActivities(std::FILE* stream) {
    unsigned level = depth;
    if (level > MaxDepth) {
        std::fprintf(stream, "host: while: (%u calls deeper than these)\n", level - MaxDepth);
        level = MaxDepth;
    }
    for (; level > 0; --level)
        std::fprintf(stream, "host: while: %s\n", activities[level - 1]);
    std::fflush(stream);
}

}  // namespace host
