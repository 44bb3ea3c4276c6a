// Everything a run prints, in order and with LF line ends on every system:
// the host's lines, the page's console lines, the trace, the results of the
// page's test() cases and the closing count. With TAP, the results are test
// points and every other line of the standard output is a comment; errors
// go to the standard error in both forms. A TAP stream always ends in its
// plan, also when the run is stopped at the time limit or by a crash.
#ifndef MORVANE_HOST_PAGE_OUTPUT_H
#define MORVANE_HOST_PAGE_OUTPUT_H

#include <cstdio>
#include <string>

namespace host {

class PageOutput {
public:
    explicit PageOutput(bool tap);
    virtual ~PageOutput();
    PageOutput(const PageOutput&) = delete;
    PageOutput& operator=(const PageOutput&) = delete;

    virtual void Host(const std::string& text);     // "host: text"
    virtual void Console(const std::string& text);  // a console.log line
    virtual void Trace(const std::string& text);    // "trace: text"
    // An error and the lines that go with it, on the standard error.
    virtual void Problem(const std::string& text);
    // A test() case begins; until its result, it is the one that a stopped
    // run was running.
    virtual void TestStarted(const std::string& name);
    // One test() case; `failure` is empty when it passed, `place` the page's
    // file and line where it failed.
    virtual void Test(const std::string& name, const std::string& failure, const std::string& place);
    // The run was stopped at the time limit, for the reason `why`, while it
    // was running the page's `place` (empty when unknown). The test() case
    // that was running fails, and with TAP, Close adds a failed check that
    // the run ended within its time limit.
    virtual void StoppedAtTimeLimit(const std::string& why, const std::string& place);
    // The closing lines: a test() case still running as failed, the count of
    // the test() cases, when there were any; with TAP also the run's own
    // checks as test points, and the plan.
    virtual void Close(bool nothingUncaught, bool nothingKept);

    unsigned Failed() const;

    // For a run that ends at once, on a crash or stuck past its time limit,
    // without Close: with TAP, the test() case that was running and the
    // check that the run ended without a crash or within its time limit as
    // failed test points, each with `why`, and the plan. Nothing without TAP
    // or once closed. Allocates nothing, so that a crash handler can call it.
    enum class AbruptEnd { Crash, TimeLimit };
    static void CloseAbruptly(AbruptEnd end, const char* why);

protected:
    // What CloseAbruptly does for this output; the same limits apply.
    virtual void EndAbruptly(AbruptEnd end, const char* why);

private:
    void Out(const std::string& line);
    // A TAP test point, with the failure and place as YAML when there is a
    // failure to tell.
    void Point(unsigned number, bool passed, const std::string& name, const std::string& failure,
               const std::string& place);

    bool tap_;
    bool closed_ = false;
    unsigned passed_ = 0;
    unsigned failed_ = 0;
    bool testRunning_ = false;
    std::string runningTest_;
    std::string stopReason_;
    std::string stopPlace_;
};

// Writes text as it is, then flushes: the standard streams are binary, so
// "\n" stays LF.
void WriteOut(std::FILE* stream, const std::string& text);

// A trace line's text as one line of text: its control characters and
// backslashes escaped (\0, \n, \x07, \\), so that a NUL or a line break in
// a page's text neither splits the line nor makes the output binary.
std::string EscapedForTrace(const std::string& text);

}  // namespace host

#endif
