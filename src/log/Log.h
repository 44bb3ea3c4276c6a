// The diagnostic log that an administrator or a page developer turns on to
// see why the plug-in does not work on a desktop: the plug-in's start, each
// embedding's life, the loading of the component, every page call it
// refused and why, and every component message. Off unless a setting names
// a file (see LogOutput.h); while off, each place that would write costs one
// test of a flag.
#ifndef NPMORVANE_LOG_H
#define NPMORVANE_LOG_H

#include <cstddef>
#include <cstdint>

enum class LogDetail : unsigned char {
    Off,
    Problems,  // everything but the calls that succeed
    Calls      // the calls that succeed too
};

extern LogDetail logDetail;

inline bool LogOn() { return logDetail != LogDetail::Off; }
inline bool LogCalls() { return logDetail == LogDetail::Calls; }

// Reads the setting once, at NP_Initialize, and opens the log.
void StartLog();

// One line of the log, written as a whole when it goes out of scope.
class LogLine {
public:
    // `embedding` is the number of the embedding (the order of its NPP_New
    // in this load), or 0 for a line of the plug-in as a whole.
    explicit LogLine(unsigned embedding);
    ~LogLine();
    LogLine(const LogLine&) = delete;
    LogLine& operator=(const LogLine&) = delete;

    LogLine& Text(const char* text);
    LogLine& Number(int64_t value);
    LogLine& Hex(uintptr_t value);
    // As WritePageText writes it (log/PageText.h): quoted, escaped, cut to
    // 80 characters ("..." marks a cut), with its secrets masked.
    LogLine& PageText(const char* text, size_t length, bool address = false);
    LogLine& PageText(const char* text);
    // In the fewest digits that read back as the value (log/ShortestDouble.h).
    LogLine& Double(double value);

private:
    static constexpr size_t kCapacity = 1024;
    char text_[kCapacity];
    size_t length_;
};

// Why the page call under way was refused, noted by the check that refused
// it and written with the call's line. Texts must be static.
struct Refusal {
    const char* reason;    // why, when no argument was the cause; else null
    uint32_t position;     // of a refused argument, from 1
    const char* given;     // its type, or null when it is missing
    const char* expected;  // what the method expects there ("a number"), or null
};
void NoteRefusal(const char* reason);
void NoteRefusedArgument(uint32_t position, const char* given, const char* expected);
// What was noted since it was last taken.
Refusal TakeRefusal();

// The embedding whose NPP function is under way, for the lines of what it
// makes the plug-in do (the loading of the component); 0 outside one.
class LogEmbeddingScope {
public:
    explicit LogEmbeddingScope(unsigned embedding);
    ~LogEmbeddingScope();
    LogEmbeddingScope(const LogEmbeddingScope&) = delete;
    LogEmbeddingScope& operator=(const LogEmbeddingScope&) = delete;
    static unsigned Current();

private:
    unsigned outer_;
};

#endif
