// The page's script engine: one Duktape heap, in which the page's files run
// one after another in the same global scope, as the scripts of one page do.
// An error that no page code catches is reported with its message and the
// page's file and line, and counted; the run goes on with the next file, as
// in a browser. Past the time limit no further page code runs.
//
// The engine unwinds its own errors with longjmp, so the host's functions
// that it calls keep no C++ object alive across an engine call that may
// throw, and every call from the plug-in into the page is a protected one.
#ifndef MORVANE_HOST_PAGE_RUNTIME_H
#define MORVANE_HOST_PAGE_RUNTIME_H

#include "PageOutput.h"
#include "TimeLimit.h"

#include "duktape.h"

#include <string>

namespace host {

class PageRuntime {
public:
    // The engine asks `limit` for the time limit; none when null.
    PageRuntime(PageOutput& output, TimeLimit* limit);
    virtual ~PageRuntime();
    PageRuntime(const PageRuntime&) = delete;
    PageRuntime& operator=(const PageRuntime&) = delete;

    // Null once closed.
    duk_context* Context() const;

    // Compiles and runs one file; false when it could not be read or ended
    // on an uncaught error. `namedBy` says where the page names the file,
    // such as 'page.html:8: <script src="lib.js">', for the error when it
    // cannot be read; empty for a page file of the command line.
    virtual bool RunFile(const std::string& path, const std::string& namedBy);
    // The same for a script that is part of a file, whose first line is
    // firstLine of that file, so that errors name the file's own lines.
    virtual bool RunScript(const std::string& source, const std::string& file, int firstLine);
    // [ ... ] -> [ ... function ] for the body of a function with the
    // parameters given; false, with nothing pushed, when it does not compile
    // (which is reported as an uncaught error).
    virtual bool PushFunction(const std::string& parameters, const std::string& body, const std::string& file,
                              int firstLine);

    // Ends the run because the page used something the host does not offer:
    // says so with the page's place, and throws an error at the page. No
    // further page code is started, and the engine stops what runs at its
    // next time limit check, whatever the page catches.
    static duk_ret_t EndOnUnsupported(duk_context* context, const char* feature);
    // The same outside page code: place is the page's "file:line". Once the
    // run has ended, nothing more is said.
    void End(const std::string& place, const std::string& feature);
    bool Ended() const;
    // [ ... ] -> [ ... place ]: "file:line" of the page's code that called the
    // running host function, or an empty text.
    static void PushCallerPlace(duk_context* context);
    // "file:line" of the first call in an engine stack text that is the
    // page's own, not the engine's or the host's; empty when there is none.
    static std::string PagePlace(const std::string& stack);

    // Reports the value at index as an error nothing caught, `where` saying
    // in what it was raised (null for the page's own code).
    // Past the time limit, the error is the limit's instead, reported once.
    virtual void ReportUncaught(duk_idx_t index, const char* where);
    unsigned UncaughtErrors() const;
    bool TimedOut() const;
    // The page's "file:line" that was running at the time limit; empty
    // when none was.
    const std::string& TimeLimitPlace() const;

    // Destroys the heap, which runs the finalizers of every object left.
    virtual void Close();

    // A value the host keeps for the heap in its stash, by name.
    void StashPointer(const char* name, void* pointer);
    static void StashPointer(duk_context* context, const char* name, void* pointer);
    static void* StashedPointer(duk_context* context, const char* name);

private:
    bool Run(const std::string& source, const std::string& file);
    // [ ... ] -> [ ... result ]: compiles the source as the file's and runs
    // it; false when that fails, which is reported, and the error is pushed
    // instead.
    bool CompileAndCall(const std::string& source, const std::string& file);
    static std::string Lines(int firstLine);

    PageOutput& output_;
    TimeLimit* limit_;
    duk_context* context_;
    unsigned uncaught_ = 0;
    bool timeLimitReported_ = false;
    std::string timeLimitPlace_;
    bool ended_ = false;
};

}  // namespace host

#endif
