// Conversions between the system's wide texts and the host's narrow ones.
#ifndef MORVANE_HOST_WIDE_TEXT_H
#define MORVANE_HOST_WIDE_TEXT_H

#include <string>

namespace host {

std::string Utf8Of(const std::wstring& text);
// A text of the program's own code page, as the command line gives it.
std::wstring WideOf(const std::string& text);

}  // namespace host

#endif
