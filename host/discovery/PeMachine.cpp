/*
 * Follows a file's headers with plain reads, from the DOS header to the PE signature to the
 * section table. The kind records how far that got: Unreadable until the file opens, NotPe until
 * the signature matches, then Image. The sizes are only gathered here; comparing them is left to
 * the caller.
 */
#include "PeMachine.h"

#include <cstdio>
#include <cstring>

namespace host {

namespace {

// A short read counts as failure, so no caller goes on with a partly filled buffer.
bool ReadAt(std::FILE* file, long offset, void* bytes, size_t size) {
    return std::fseek(file, offset, SEEK_SET) == 0 && std::fread(bytes, 1, size, file) == size;
}

// Takes the last byte first: 4c 01 becomes 0x01, then 0x014c. The count may be at most 4.
uint32_t Little(const unsigned char* bytes, size_t count) {
    uint32_t value = 0;
    for (size_t i = count; i > 0; --i)
        value = value << 8 | bytes[i - 1];
    return value;
}

void ReadHeaders(std::FILE* file, PeHeader& header) {
    header.kind = PeHeader::Kind::NotPe;
    unsigned char dos[64];
    if (!ReadAt(file, 0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z')
        return;
    uint32_t at = Little(dos + 0x3c, 4);  // e_lfanew
    unsigned char signature[24];          // "PE\0\0" and the file header
    // The bound keeps the offset, and the sums made from it below, within a 32-bit long.
    if (at > 0x10000000 || !ReadAt(file, static_cast<long>(at), signature, sizeof signature) ||
        std::memcmp(signature, "PE\0\0", 4) != 0)
        return;
    header.kind = PeHeader::Kind::Image;
    header.machine = static_cast<uint16_t>(Little(signature + 4, 2));
    uint32_t sections = Little(signature + 6, 2);
    // The optional header varies in size, so its stated size places the table: 0x80 + 24 + 0xe0
    // gives 0x178.
    long table = static_cast<long>(at + sizeof signature + Little(signature + 20, 2));
    unsigned char section[40];
    // The section table must be in the file as well as the sections' bytes;
    // a row that cannot be read lies past the file's end, as the table's end
    // then says.
    header.sectionsEnd = static_cast<uint64_t>(table) + sections * sizeof section;
    for (uint32_t i = 0; i < sections; ++i) {
        if (!ReadAt(file, table + static_cast<long>(i * sizeof section), section, sizeof section))
            break;
        // File offset plus raw size, added in 64 bits so that two large fields cannot wrap: 0x400
        // + 0x200 ends at 0x600. Sections may come in any order, so the largest end is kept.
        uint64_t end = static_cast<uint64_t>(Little(section + 20, 4)) + Little(section + 16, 4);
        if (end > header.sectionsEnd)
            header.sectionsEnd = end;
    }
}

}  // namespace

PeHeader ReadPeHeader(const std::wstring& path) {
    PeHeader header;
    std::FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return header;
    if (std::fseek(file, 0, SEEK_END) == 0)
        header.fileSize = static_cast<uint64_t>(std::ftell(file));
    ReadHeaders(file, header);
    std::fclose(file);
    return header;
}

uint16_t PeMachineOf(const std::wstring& path) {
    PeHeader header = ReadPeHeader(path);
    return header.kind == PeHeader::Kind::Image ? header.machine : 0;
}

std::string PeMachineName(uint16_t machine) {
    const char* name = machine == 0x8664 ? "x86-64" : machine == 0xaa64 ? "ARM64" : machine == 0x01c4 ? "ARM"
                       : machine == 0x0200 ? "IA-64" : machine == PeMachineI386 ? "i386" : "another processor";
    char number[8];
    std::snprintf(number, sizeof number, "%04x", machine);
    return std::string(name) + " (machine 0x" + number + ")";
}

}  // namespace host
