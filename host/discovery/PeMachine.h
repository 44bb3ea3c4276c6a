// The machine type in a PE file's header, read from the file itself: a
// browser passes over plug-in DLLs built for another processor before it
// tries to load them.
#ifndef MORVANE_HOST_PE_MACHINE_H
#define MORVANE_HOST_PE_MACHINE_H

#include <cstdint>
#include <string>

namespace host {

constexpr uint16_t PeMachineI386 = 0x014c;

// 0 when the file cannot be read or is no PE image.
uint16_t PeMachineOf(const std::wstring& path);

}  // namespace host

#endif
