// What the plug-in side prints itself: its host lines and the trace, on the
// standard output that it shares with the page side, which prints
// everything else and closes a TAP stream. A crash or a run stuck past its
// time limit is told to the page side instead, which then closes its
// output as the run ends.
#ifndef MORVANE_HOST_SIDE_OUTPUT_H
#define MORVANE_HOST_SIDE_OUTPUT_H

#include "PageOutput.h"

#include <windows.h>

#include <string>

namespace host {

class SideOutput : public PageOutput {
public:
    // `pipe` is the handle to the page side.
    SideOutput(bool tap, HANDLE pipe);

    void Host(const std::string& text) override;
    void Trace(const std::string& text) override;

protected:
    // Writes the Ended message from fixed storage: a crash handler calls it.
    void EndAbruptly(AbruptEnd end, const char* why) override;

private:
    const char* prefix_;
    HANDLE pipe_;
};

}  // namespace host

#endif
