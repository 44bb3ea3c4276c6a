#include "OptionValue.h"

namespace host {

bool OptionValue(const std::string& argument, const char* name, std::string& value) {
    std::string prefix = std::string(name) + "=";
    if (argument.compare(0, prefix.size(), prefix) != 0)
        return false;
    value = argument.substr(prefix.size());
    return true;
}

}  // namespace host
