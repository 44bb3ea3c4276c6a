// What the run is doing, for the report of a crash or of the time limit: the
// page's call into the plug-in, the component message or the browser call
// being made, innermost last. Kept in fixed storage, so that a crash handler
// reads it without the heap.
#ifndef MORVANE_HOST_RUN_ACTIVITY_H
#define MORVANE_HOST_RUN_ACTIVITY_H

#include <cstdio>
#include <string>

namespace host {

// For the length of a scope. The script engine unwinds with longjmp, so an
// activity is begun only where no engine error can unwind past it.
class RunActivity {
public:
    explicit RunActivity(const char* what);
    explicit RunActivity(const std::string& what);
    ~RunActivity();
    RunActivity(const RunActivity&) = delete;
    RunActivity& operator=(const RunActivity&) = delete;

private:
    unsigned depth_;
};

// One "while: ..." line per activity, innermost first; nothing when idle.
void WriteRunActivities(std::FILE* stream);

}  // namespace host

#endif
