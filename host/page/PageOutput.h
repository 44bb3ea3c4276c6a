// Everything a run prints, in order and with LF line ends on every system:
// the host's lines, the page's console lines, the trace, the results of the
// page's test() cases and the closing count. With TAP, the results are test
// points and every other line of the standard output is a comment; errors
// go to the standard error in both forms.
#ifndef MORVANE_HOST_PAGE_OUTPUT_H
#define MORVANE_HOST_PAGE_OUTPUT_H

#include <cstdio>
#include <string>

namespace host {

class PageOutput {
public:
    explicit PageOutput(bool tap);
    virtual ~PageOutput() = default;
    PageOutput(const PageOutput&) = delete;
    PageOutput& operator=(const PageOutput&) = delete;

    virtual void Host(const std::string& text);     // "host: text"
    virtual void Console(const std::string& text);  // a console.log line
    virtual void Trace(const std::string& text);    // "trace: text"
    // An error and the lines that go with it, on the standard error.
    virtual void Problem(const std::string& text);
    // One test() case; `failure` is empty when it passed, `place` the page's
    // file and line where it failed.
    virtual void Test(const std::string& name, const std::string& failure, const std::string& place);
    // The closing lines: the count of the test() cases, when there were any;
    // with TAP also the run's own checks as test points, and the plan.
    virtual void Close(bool nothingUncaught, bool nothingKept);

    unsigned Failed() const;

private:
    void Out(const std::string& line);

    bool tap_;
    unsigned passed_ = 0;
    unsigned failed_ = 0;
};

// Writes text as it is, then flushes: the standard streams are binary, so
// "\n" stays LF.
void WriteOut(std::FILE* stream, const std::string& text);

}  // namespace host

#endif
