// The machine type in a PE file's header, read from the file itself: a
// browser passes over plug-in DLLs built for another processor before it
// tries to load them.
#ifndef MORVANE_HOST_PE_MACHINE_H
#define MORVANE_HOST_PE_MACHINE_H

#include <cstdint>
#include <string>

namespace host {

constexpr uint16_t PeMachineI386 = 0x014c;

// What the headers of a file say before anything loads it.
struct PeHeader {
    enum class Kind { Unreadable, NotPe, Image } kind = PeHeader::Kind::Unreadable;
    uint16_t machine = 0;
    uint64_t fileSize = 0;
    uint64_t sectionsEnd = 0;  // where the section table or the last section's bytes end in the file
};

PeHeader ReadPeHeader(const std::wstring& path);

// 0 when the file cannot be read or is no PE image.
uint16_t PeMachineOf(const std::wstring& path);

// "x86-64 (machine 0x8664)", for a report.
std::string PeMachineName(uint16_t machine);

}  // namespace host

#endif
