// The page host's command line: a table of options, the usage text made from
// it, and the checks done before anything is loaded (every option known,
// every value well formed, every page file readable).
#ifndef MORVANE_HOST_COMMAND_LINE_H
#define MORVANE_HOST_COMMAND_LINE_H

#include "PageOptions.h"

#include <string>
#include <vector>

namespace host {

enum class CommandLineAnswer { Run, Help, Refused };

struct ParsedCommandLine {
    CommandLineAnswer answer = CommandLineAnswer::Run;
    PageOptions options;
    std::string refusal;  // what was wrong, naming the argument, when Refused
};

// `defaultPlugins` is the folder searched when no --plugins= is given.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments, std::wstring defaultPlugins);

// The usage in one line, for a refusal, and in full, for --help.
std::string UsageLine();
std::string UsageText();

}  // namespace host

#endif
