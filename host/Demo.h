// The host's demo: one embedding of the plug-in driven as a page would drive
// it, printing what the page and the component saw.
#ifndef MORVANE_HOST_DEMO_H
#define MORVANE_HOST_DEMO_H

#include <string>

namespace host {

// Answers the process exit status: 0 when every step worked and nothing leaked.
int RunDemo(const std::wstring& pluginPath);

}  // namespace host

#endif
