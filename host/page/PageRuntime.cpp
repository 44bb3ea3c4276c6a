#include "PageRuntime.h"

#include "EngineText.h"
#include "PageTests.h"
#include "RunStatus.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace host {

namespace {

void Fatal(void*, const char* message) {
    std::fflush(stdout);
    std::fprintf(stderr, "host: CRASH: the script engine failed: %s\n", message ? message : "");
    std::fflush(stderr);
    std::_Exit(RunCrashed);
}

// A place in the host's own code rather than in the page: the engine's and
// the host's C and C++ sources, and the host's test functions.
bool IsHostPlace(const std::string& place) {
    size_t colon = place.rfind(':');
    if (colon == std::string::npos)
        return false;
    std::string file = place.substr(0, colon);
    auto endsWith = [&](const char* end) {
        size_t length = std::strlen(end);
        return file.size() >= length && file.compare(file.size() - length, length, end) == 0;
    };
    return endsWith(".c") || endsWith(".cpp") || file.compare(0, std::strlen(PageTestsFileName), PageTestsFileName) == 0;
}

// [ error ] -> [ error place text ]: place is "file:line" for an error
// that knows where it was raised, else empty. Reading the properties may run
// page code (a getter, a proxy), so this runs protected.
duk_ret_t DescribeError(duk_context* context, void*) {
    duk_push_string(context, "");
    if (duk_is_error(context, -2)) {
        duk_get_prop_string(context, -2, "fileName");
        duk_get_prop_string(context, -3, "lineNumber");
        if (duk_is_string(context, -2) && duk_is_number(context, -1)) {
            duk_push_sprintf(context, "%s:%ld", duk_get_string(context, -2),
                             static_cast<long>(duk_get_int(context, -1)));
            duk_replace(context, -4);
        }
        duk_pop_2(context);
    }
    duk_dup(context, -2);
    duk_to_string(context, -1);
    return 2;
}

// [ error ] -> [ error stack-text-or-undefined ]
duk_ret_t StackOf(duk_context* context, void*) {
    if (!duk_is_error(context, -1)) {
        duk_push_undefined(context);
        return 1;
    }
    duk_get_prop_string(context, -1, "stack");
    return 1;
}

// The lines of an engine stack that name a place in the page, without the
// engine's own flags: "    at f (page.js:8)". The first line repeats the
// error, and the others are the engine's or the host's own code.
std::string PageCalls(const std::string& stack) {
    std::string calls;
    std::istringstream lines(stack);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        size_t open = line.find(" (");
        size_t close = line.find(')', open);
        if (open == std::string::npos || close == std::string::npos || close == open + 2)
            continue;
        std::string place = line.substr(open + 2, close - open - 2);
        if (place.find(':') == std::string::npos || IsHostPlace(place))
            continue;
        calls += line.substr(0, close + 1) + "\n";
    }
    return calls;
}

// The place in the first line of the page's calls: "page.js:8".
std::string FirstPlace(const std::string& calls) {
    size_t open = calls.find(" (");
    size_t close = calls.find(')', open);
    return open == std::string::npos || close == std::string::npos ? std::string()
                                                                   : calls.substr(open + 2, close - open - 2);
}

const char StashRuntime[] = "runtime";

}  // namespace

PageRuntime::PageRuntime(PageOutput& output, TimeLimit* limit)
    : output_(output), limit_(limit), context_(duk_create_heap(nullptr, nullptr, nullptr, limit, Fatal)) {
    StashPointer(StashRuntime, this);
}

PageRuntime::~PageRuntime() { Close(); }

duk_context* PageRuntime::Context() const { return context_; }

bool PageRuntime::RunFile(const std::string& path, const std::string& namedBy) {
    if (TimedOut() || ended_)
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        output_.Problem("host: " + (namedBy.empty() ? "" : namedBy + ": ") + "cannot read " + path);
        ++uncaught_;
        return false;
    }
    std::ostringstream read;
    read << file.rdbuf();
    std::string source = read.str();
    if (source.compare(0, 3, "\xEF\xBB\xBF") == 0)
        source.erase(0, 3);
    return Run(source, path);
}

// Blank lines before a part of a file put its first line where it is in the file.
std::string PageRuntime::Lines(int firstLine) {
    return std::string(firstLine > 1 ? static_cast<size_t>(firstLine - 1) : 0, '\n');
}

bool PageRuntime::RunScript(const std::string& source, const std::string& file, int firstLine) {
    if (TimedOut() || ended_)
        return false;
    return Run(Lines(firstLine) + source, file);
}

bool PageRuntime::Run(const std::string& source, const std::string& file) {
    bool ran = CompileAndCall(source, file);
    duk_pop(context_);
    return ran;
}

bool PageRuntime::PushFunction(const std::string& parameters, const std::string& body, const std::string& file,
                               int firstLine) {
    if (CompileAndCall(Lines(firstLine) + "(function (" + parameters + ") {" + body + "\n})", file))
        return true;
    duk_pop(context_);
    return false;
}

bool PageRuntime::CompileAndCall(const std::string& source, const std::string& file) {
    // The engine reads its source as UTF-8 and keeps the file name for the
    // errors raised in it.
    duk_push_string(context_, file.c_str());
    bool ran = duk_pcompile_lstring_filename(context_, 0, source.data(), source.size()) == 0 &&
               duk_pcall(context_, 0) == DUK_EXEC_SUCCESS;
    if (!ran)
        ReportUncaught(-1, nullptr);
    return ran;
}

duk_ret_t PageRuntime::EndOnUnsupported(duk_context* context, const char* feature) {
    auto* runtime = static_cast<PageRuntime*>(StashedPointer(context, StashRuntime));
    // Once the run has ended, the place is not looked up: that could run a
    // getter of the page's own.
    if (!runtime->ended_) {
        PushCallerPlace(context);
        const char* place = duk_get_string(context, -1);
        try {
            runtime->End(place ? place : "", feature);
        } catch (...) {
            runtime->ended_ = true;
        }
        duk_pop(context);
    }
    // Made here, the error carries the place of the page's code that called.
    duk_push_error_object_raw(context, DUK_ERR_ERROR, nullptr, 0, "the page host does not offer %s", feature);
    return duk_throw(context);
}

void PageRuntime::End(const std::string& place, const std::string& feature) {
    // The run ends once, with the first thing the page used.
    if (ended_)
        return;
    ended_ = true;
    // The engine stops the page's code as at the time limit, so that no
    // catch of the page's lets it go on.
    if (limit_)
        limit_->StopPage();
    output_.Problem("host: " + place + (place.empty() ? "" : ": ") + "the page uses " + feature +
                    ", which the page host does not offer; the run ends here");
}

bool PageRuntime::Ended() const { return ended_; }

std::string PageRuntime::PagePlace(const std::string& stack) { return FirstPlace(PageCalls(stack)); }

void PageRuntime::PushCallerPlace(duk_context* context) {
    duk_push_error_object_raw(context, DUK_ERR_ERROR, nullptr, 0, "");
    if (duk_safe_call(context, DescribeError, nullptr, 1, 2) == DUK_EXEC_SUCCESS) {
        duk_pop(context);
        return;
    }
    duk_pop_2(context);
    duk_push_string(context, "");
}

bool PageRuntime::TimedOut() const { return limit_ && limit_->Passed(); }

void PageRuntime::ReportUncaught(duk_idx_t index, const char* where) {
    // Once the run has ended, what the page's code still raises is the end's.
    if (ended_)
        return;
    duk_dup(context_, index);
    std::string place, text = "an error that cannot be described";
    if (duk_safe_call(context_, DescribeError, nullptr, 1, 2) == DUK_EXEC_SUCCESS) {
        place = Utf8At(context_, -2);
        text = Utf8At(context_, -1);
    }
    duk_pop_2(context_);
    duk_dup(context_, index);
    std::string stack = duk_safe_call(context_, StackOf, nullptr, 1, 1) == DUK_EXEC_SUCCESS && duk_is_string(context_, -1)
                            ? Utf8At(context_, -1)
                            : std::string();
    duk_pop(context_);
    std::string calls = PageCalls(stack);
    // An error raised by the host's own functions is the page's line's.
    if (place.empty() || IsHostPlace(place))
        place = FirstPlace(calls);
    if (TimedOut()) {
        if (!timeLimitReported_) {
            timeLimitPlace_ = place;
            output_.Problem("host: TIME LIMIT: the run took longer than " + std::to_string(limit_->Seconds()) +
                            " s (--timeout); it was running " + (place.empty() ? std::string("the page") : place) +
                            "\n" + calls);
        }
        timeLimitReported_ = true;
        return;
    }
    ++uncaught_;
    output_.Problem(place + (place.empty() ? "" : ": ") + "uncaught " + text +
                    (where ? std::string(" (") + where + ")" : std::string()) + "\n" + calls);
}

unsigned PageRuntime::UncaughtErrors() const { return uncaught_; }

const std::string& PageRuntime::TimeLimitPlace() const { return timeLimitPlace_; }

void PageRuntime::Close() {
    if (!context_)
        return;
    duk_context* context = context_;
    context_ = nullptr;
    duk_destroy_heap(context);
}

void PageRuntime::StashPointer(const char* name, void* pointer) { StashPointer(context_, name, pointer); }

void PageRuntime::StashPointer(duk_context* context, const char* name, void* pointer) {
    duk_push_global_stash(context);
    duk_push_pointer(context, pointer);
    duk_put_prop_string(context, -2, name);
    duk_pop(context);
}

void* PageRuntime::StashedPointer(duk_context* context, const char* name) {
    duk_push_global_stash(context);
    duk_get_prop_string(context, -1, name);
    void* pointer = duk_get_pointer(context, -1);
    duk_pop_2(context);
    return pointer;
}

}  // namespace host
