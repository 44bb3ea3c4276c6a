// Ids that cannot be guessed: hex text of bytes from the system's
// cryptographic generator.
#ifndef MORVANE_BRIDGE_RANDOM_H
#define MORVANE_BRIDGE_RANDOM_H

#include <cstddef>
#include <string>

namespace bridge {

// 2 * bytes hex digits; throws when the system gives no random bytes.
std::string RandomId(size_t bytes);

}  // namespace bridge

#endif
