/*
 * Prints the run's messages and test results, as plain lines or as a TAP stream, and keeps the
 * counts from which the closing lines are made. A test goes from TestStarted to Test, and Close
 * ends the stream in an orderly run. When the process is about to be terminated, the static
 * CloseAbruptly finds the current output through runOutput and completes the TAP stream instead.
 * The closed_ flag keeps the abrupt ending from following an earlier one.
 */
#include "PageOutput.h"

namespace host {

namespace {

// The output of the run, for CloseAbruptly.
PageOutput* runOutput = nullptr;

// A one-line YAML text in single quotes, as TAP's diagnostics take it.
std::string Quoted(const std::string& text) {
    // Single-quoted YAML escapes a quote by doubling it, so don't becomes 'don''t'. A line break
    // turns into a space to keep the value on its line.
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "''";
        else if (c == '\n' || c == '\r')
            quoted += ' ';
        else
            quoted += c;
    }
    return quoted + "'";
}

// The same, written straight to the stream.
void WriteQuoted(std::FILE* stream, const char* text) {
    // Follows the rules of Quoted but builds no string, as the heap may be damaged when a crash is
    // being reported.
    std::fputc('\'', stream);
    for (const char* c = text; *c; ++c) {
        if (*c == '\'')
            std::fputs("''", stream);
        else
            std::fputc(*c == '\n' || *c == '\r' ? ' ' : *c, stream);
    }
    std::fputc('\'', stream);
}

// The run's own checks that only a stopped run fails.
const char TimeLimitCheck[] = "the run ended within its time limit";
const char CrashCheck[] = "the run ended without a crash";
// The failure of a test() case in which the run was stopped.
const char StoppedInTest[] = "the run was stopped while it ran";

}  // namespace

std::string EscapedForTrace(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string escaped;
    for (char c : text) {
        // Plain char may be signed, and then a byte of 0x80 or more would be negative and pass for
        // a control character. As unsigned it is copied unchanged, which keeps UTF-8 text
        // readable.
        const unsigned char byte = static_cast<unsigned char>(c);
        switch (c) {
        // The backslash is escaped too, so that a real tab and the two characters \t in the text
        // stay distinct.
        case '\\':
            escaped += "\\\\";
            break;
        case '\0':
            escaped += "\\0";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        default:
            // Other control characters become two hex digits, one for each half of the byte: 0x1B
            // gives \x1B.
            if (byte < 0x20 || byte == 0x7F) {
                escaped += "\\x";
                escaped += digits[byte >> 4];
                escaped += digits[byte & 0xF];
            } else {
                escaped += c;
            }
        }
    }
    return escaped;
}

void WriteOut(std::FILE* stream, const std::string& text) {
    // The other stream is flushed first, so lines keep their order when both streams go to the
    // same place.
    std::fflush(stream == stderr ? stdout : stderr);
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

PageOutput::PageOutput(bool tap) : tap_(tap) {
    runOutput = this;
    if (tap_)
        WriteOut(stdout, "TAP version 13\n");
}

PageOutput::~PageOutput() {
    // A later PageOutput may have taken over the pointer, and that one must stay registered.
    if (runOutput == this)
        runOutput = nullptr;
}

// Under TAP the "# " makes the line a comment, so a reader of the results does not take it for a
// test point.
void PageOutput::Out(const std::string& line) { WriteOut(stdout, (tap_ ? "# " : "") + line + "\n"); }

void PageOutput::Host(const std::string& text) { Out("host: " + text); }

void PageOutput::Console(const std::string& text) { Out(text); }

void PageOutput::Trace(const std::string& text) { Out("trace: " + EscapedForTrace(text)); }

void PageOutput::Problem(const std::string& text) {
    WriteOut(stderr, !text.empty() && text.back() == '\n' ? text : text + "\n");
}

void PageOutput::TestStarted(const std::string& name) {
    testRunning_ = true;
    runningTest_ = name;
}

void PageOutput::Test(const std::string& name, const std::string& failure, const std::string& place) {
    testRunning_ = false;
    // An empty failure text is what marks a pass, so a failed test needs a non-empty one.
    bool passed = failure.empty();
    ++(passed ? passed_ : failed_);
    if (!tap_) {
        Out(passed ? "ok - " + name : "FAILED - " + name + ": " + failure + (place.empty() ? "" : " (" + place + ")"));
        return;
    }
    // The counters already include this test, so their sum is its number: after 2 passed and 1
    // failed, the next is 4.
    Point(passed_ + failed_, passed, name, failure, place);
}

void PageOutput::Point(unsigned number, bool passed, const std::string& name, const std::string& failure,
                       const std::string& place) {
    std::string point = (passed ? "ok " : "not ok ") + std::to_string(number) + " - " + name + "\n";
    if (!failure.empty()) {
        point += "  ---\n  message: " + Quoted(failure) + "\n";
        if (!place.empty())
            point += "  at: " + Quoted(place) + "\n";
        point += "  ...\n";
    }
    WriteOut(stdout, point);
}

// Prints nothing; Close later uses the reason for the interrupted test and for the time limit
// point.
void PageOutput::StoppedAtTimeLimit(const std::string& why, const std::string& place) {
    stopReason_ = why;
    stopPlace_ = place;
}

void PageOutput::Close(bool nothingUncaught, bool nothingKept) {
    // A test still running here was cut short. It is recorded as failed before the totals are
    // taken, so that it counts in them.
    if (testRunning_)
        Test(runningTest_, stopReason_.empty() ? StoppedInTest : StoppedInTest + (": " + stopReason_), stopPlace_);
    closed_ = true;
    unsigned tests = passed_ + failed_;
    if (tap_) {
        // The run's own checks are numbered after the tests but stay out of the passed and failed
        // counts. With 3 tests they are points 4 and 5 and the plan is 1..5, or 1..6 after a time
        // limit. The plan comes last because the number of points is known only then.
        unsigned number = tests;
        Point(++number, nothingUncaught, "no error was left uncaught", "", "");
        Point(++number, nothingKept, "the plug-in gave back everything it was given", "", "");
        if (!stopReason_.empty())
            Point(++number, false, TimeLimitCheck, stopReason_, stopPlace_);
        WriteOut(stdout, "1.." + std::to_string(number) + "\n");
    }
    if (tests > 0)
        Out(std::to_string(passed_) + " passed, " + std::to_string(failed_) + " failed");
}

void PageOutput::CloseAbruptly(AbruptEnd end, const char* why) {
    if (runOutput)
        runOutput->EndAbruptly(end, why);
}

void PageOutput::EndAbruptly(AbruptEnd end, const char* why) {
    PageOutput* output = this;
    // Without TAP there is no stream to complete, and a closed one already has its plan.
    if (!output->tap_ || output->closed_)
        return;
    // Set before anything is written, so that a second abrupt end during the writing adds no
    // further points.
    output->closed_ = true;
    std::fflush(stdout);
    unsigned number = output->passed_ + output->failed_;
    auto failed = [&](const char* name) {
        std::fprintf(stdout, "not ok %u - %s\n  ---\n  message: ", ++number, name);
        WriteQuoted(stdout, why);
        std::fputs("\n  ...\n", stdout);
    };
    // The interrupted test gets a failed point of its own before the run's check: after 3 finished
    // tests these are points 4 and 5, and the plan is 1..5.
    if (output->testRunning_)
        failed(output->runningTest_.c_str());
    failed(end == AbruptEnd::Crash ? CrashCheck : TimeLimitCheck);
    std::fprintf(stdout, "1..%u\n", number);
    std::fflush(stdout);
}

unsigned PageOutput::Failed() const { return failed_; }

}  // namespace host
