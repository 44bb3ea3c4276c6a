/*
 * Formats each kind of line a run prints and passes it to WriteOut. The form is fixed at
 * construction by tap_: with it, results become numbered points and other lines gain "# ". Test
 * keeps the two counters that Close reads, so Close belongs after the last Test.
 */
#include "PageOutput.h"

namespace host {

namespace {

// A one-line YAML text in single quotes, as TAP's diagnostics take it.
std::string Quoted(const std::string& text) {
    // Within single quotes only the quote itself needs escaping, by doubling: can't becomes
    // 'can''t'. Line breaks turn into spaces to keep the text on one line.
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

}  // namespace

void WriteOut(std::FILE* stream, const std::string& text) {
    // Flushing the other stream first keeps the order right when both go to the same terminal or
    // file.
    std::fflush(stream == stderr ? stdout : stderr);
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

PageOutput::PageOutput(bool tap) : tap_(tap) {
    if (tap_)
        WriteOut(stdout, "TAP version 13\n");
}

void PageOutput::Out(const std::string& line) { WriteOut(stdout, (tap_ ? "# " : "") + line + "\n"); }

void PageOutput::Host(const std::string& text) { Out("host: " + text); }

void PageOutput::Console(const std::string& text) { Out(text); }

void PageOutput::Trace(const std::string& text) { Out("trace: " + text); }

void PageOutput::Problem(const std::string& text) {
    WriteOut(stderr, !text.empty() && text.back() == '\n' ? text : text + "\n");
}

void PageOutput::Test(const std::string& name, const std::string& failure, const std::string& place) {
    bool passed = failure.empty();
    ++(passed ? passed_ : failed_);
    if (!tap_) {
        Out(passed ? "ok - " + name : "FAILED - " + name + ": " + failure + (place.empty() ? "" : " (" + place + ")"));
        return;
    }
    // The counter is already raised, so the sum is this case's own number: after two earlier cases
    // it is 3.
    std::string point = (passed ? "ok " : "not ok ") + std::to_string(passed_ + failed_) + " - " + name + "\n";
    if (!passed) {
        point += "  ---\n  message: " + Quoted(failure) + "\n";
        if (!place.empty())
            point += "  at: " + Quoted(place) + "\n";
        point += "  ...\n";
    }
    WriteOut(stdout, point);
}

void PageOutput::Close(bool nothingUncaught, bool nothingKept) {
    unsigned tests = passed_ + failed_;
    if (tap_) {
        // The two checks are numbered after the cases: with 3 cases they are points 4 and 5, and
        // the plan is 1..5.
        std::string points = (nothingUncaught ? "ok " : "not ok ") + std::to_string(tests + 1) +
                             " - no error was left uncaught\n" + (nothingKept ? "ok " : "not ok ") +
                             std::to_string(tests + 2) + " - the plug-in gave back everything it was given\n" +
                             "1.." + std::to_string(tests + 2) + "\n";
        WriteOut(stdout, points);
    }
    if (tests > 0)
        Out(std::to_string(passed_) + " passed, " + std::to_string(failed_) + " failed");
}

unsigned PageOutput::Failed() const { return failed_; }

}  // namespace host
