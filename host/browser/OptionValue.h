// The command lines of the programs that host the plug-in (the page host's
// plug-in side, the bridge) take their values as --name=VALUE.
#ifndef MORVANE_HOST_OPTION_VALUE_H
#define MORVANE_HOST_OPTION_VALUE_H

#include <string>

namespace host {

// The value of --name=VALUE, when argument is that option.
bool OptionValue(const std::string& argument, const char* name, std::string& value);

}  // namespace host

#endif
