#include "Random.h"

#include <windows.h>

#include <bcrypt.h>

#include <stdexcept>
#include <vector>

namespace bridge {

std::string RandomId(size_t bytes) {
    std::vector<unsigned char> random(bytes);
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, random.data(), static_cast<ULONG>(random.size()),
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        throw std::runtime_error("the system gave no random bytes");
    static const char digits[] = "0123456789abcdef";
    std::string id;
    for (unsigned char byte : random) {
        id += digits[byte >> 4];
        id += digits[byte & 15];
    }
    return id;
}

}  // namespace bridge
