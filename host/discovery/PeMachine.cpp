#include "PeMachine.h"

#include <cstdio>
#include <cstring>

namespace host {

namespace {

bool ReadAt(std::FILE* file, long offset, void* bytes, size_t size) {
    return std::fseek(file, offset, SEEK_SET) == 0 && std::fread(bytes, 1, size, file) == size;
}

uint16_t MachineIn(std::FILE* file) {
    unsigned char dos[64];
    if (!ReadAt(file, 0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z')
        return 0;
    // e_lfanew, little-endian, at offset 0x3c.
    uint32_t header = dos[0x3c] | dos[0x3d] << 8 | dos[0x3e] << 16 | static_cast<uint32_t>(dos[0x3f]) << 24;
    unsigned char signature[6];
    if (header > 0x10000000 || !ReadAt(file, static_cast<long>(header), signature, sizeof signature) ||
        std::memcmp(signature, "PE\0\0", 4) != 0)
        return 0;
    return static_cast<uint16_t>(signature[4] | signature[5] << 8);
}

}  // namespace

uint16_t PeMachineOf(const std::wstring& path) {
    std::FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return 0;
    uint16_t machine = MachineIn(file);
    std::fclose(file);
    return machine;
}

}  // namespace host
