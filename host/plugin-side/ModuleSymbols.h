// What a module's file (or the .debug file made from it) says about an
// address in the module: the function, from the COFF symbol table, and the
// source line, from the DWARF line table (versions 2 to 5). For the crash
// report, so it reads the file itself and needs no debugger.
#ifndef MORVANE_HOST_MODULE_SYMBOLS_H
#define MORVANE_HOST_MODULE_SYMBOLS_H

#include <cstdint>
#include <string>
#include <vector>

namespace host {

class ModuleSymbols {
public:
    explicit ModuleSymbols(const std::wstring& path);
    virtual ~ModuleSymbols() = default;

    // Addresses relative to the module's image base. Empty when unknown.
    // "PluginWindowProc(HWND__*, unsigned int, unsigned int, long)+0xce"
    std::string FunctionAt(uint32_t relativeAddress) const;
    // "/path/src/relay/PluginWindowProc.cpp:57"
    std::string LineAt(uint32_t relativeAddress) const;

private:
    struct Section {
        std::string name;
        uint32_t address;  // relative to the image base
        uint32_t fileOffset;
        uint32_t size;
    };

    uint32_t U32(size_t at) const;
    uint16_t U16(size_t at) const;
    uint8_t U8(size_t at) const;
    std::string TextAt(size_t at) const;
    const Section* Find(const char* name) const;
    std::string LineIn(size_t unit, size_t end, uint64_t address) const;

    std::vector<char> bytes_;
    uint32_t imageBase_ = 0;
    size_t symbols_ = 0;
    size_t symbolCount_ = 0;
    size_t strings_ = 0;
    std::vector<Section> sections_;
};

}  // namespace host

#endif
