// The bridge's log: one line at a time on the standard output, from any
// thread, each as "bridge: LINE".
#ifndef MORVANE_BRIDGE_LOG_H
#define MORVANE_BRIDGE_LOG_H

#include <string>

namespace bridge {

void Log(const std::string& line);

}  // namespace bridge

#endif
