/*
 * Reads a PE module's file into memory and finds the function and source line for an address in
 * it. The constructor records the sections and where the COFF symbols and their strings lie;
 * FunctionAt searches those symbols, and LineAt runs the DWARF line programs. Addresses come in
 * relative to the module's load base, and LineAt adds the image base from the file because the
 * line table holds absolute ones. All reading goes through U8 and TextAt, which give zero or empty
 * text past the end, so an absent file simply has no signature.
 */
#include "ModuleSymbols.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace host {

namespace {

std::string Demangled(const std::string& name) {
    int status = 0;
    char* readable = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    // A name that is not a mangled C++ one fails here and is returned as it came. The demangler
    // allocates its result with malloc, hence the free below.
    if (status != 0 || !readable)
        return name;
    std::string text = readable;
    std::free(readable);
    return text;
}

// The i386 decorations: a leading underscore, and "@bytes" for stdcall.
std::string Undecorated(std::string name) {
    // Only one underscore goes: "__Z3foov" becomes "_Z3foov", the form the demangler needs, so
    // this has to run before Demangled.
    if (!name.empty() && name[0] == '_')
        name.erase(0, 1);
    size_t at = name.rfind('@');
    // Only digits may follow the last "@": "NP_Initialize@4" loses its ending, while "foo@bar"
    // stays whole.
    if (at != std::string::npos && at > 0 && name.find_first_not_of("0123456789", at + 1) == std::string::npos)
        name.erase(at);
    return name;
}

// DWARF's forms that the line table's entry formats use.
enum Form : uint64_t {
    FormBlock2 = 0x03,
    FormBlock4 = 0x04,
    FormData2 = 0x05,
    FormData4 = 0x06,
    FormData8 = 0x07,
    FormString = 0x08,
    FormBlock = 0x09,
    FormBlock1 = 0x0a,
    FormData1 = 0x0b,
    FormStrp = 0x0e,
    FormUdata = 0x0f,
    FormData16 = 0x1e,
    FormLineStrp = 0x1f,
};

}  // namespace

ModuleSymbols::ModuleSymbols(const std::wstring& path) {
    std::ifstream file(path.c_str(), std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (U16(0) != 0x5a4d)
        return;
    size_t header = U32(0x3c);
    if (U32(header) != 0x00004550)
        return;
    size_t fileHeader = header + 4;
    // The COFF file header takes 20 bytes, and the optional header follows it. The image base lies
    // at 28 in the 32-bit form of that header.
    size_t optional = fileHeader + 20;
    imageBase_ = U32(optional + 28);
    symbols_ = U32(fileHeader + 8);
    symbolCount_ = U32(fileHeader + 12);
    // Symbol records are 18 bytes each and the string table follows them directly: 10 records at
    // 0x400 put it at 0x4b4.
    strings_ = symbols_ + symbolCount_ * 18;
    // With no symbols, or a table that runs past the file, the zero count stops FunctionAt's loop
    // and the zero strings_ leaves long section names unresolved.
    if (symbols_ == 0 || strings_ > bytes_.size())
        symbols_ = symbolCount_ = strings_ = 0;
    size_t table = optional + U16(fileHeader + 16);
    for (unsigned i = 0; i < U16(fileHeader + 2); ++i) {
        size_t entry = table + i * 40u;
        // A name of exactly eight characters has no zero after it, so without the cut it would run
        // on into the next field.
        std::string name = TextAt(entry).substr(0, 8);
        // A longer name is "/offset" into the string table.
        if (!name.empty() && name[0] == '/' && strings_)
            name = TextAt(strings_ + std::strtoul(name.c_str() + 1, nullptr, 10));
        // These are the address in the image, the position in the file and the size in the file.
        // The order of the headers must be kept, because symbols refer to sections by number,
        // counted from 1.
        sections_.push_back(Section{name, U32(entry + 12), U32(entry + 20), U32(entry + 16)});
    }
}

// PE and i386 DWARF data are little-endian, so the numbers are put together byte by byte, low byte
// first, at any alignment.
uint32_t ModuleSymbols::U32(size_t at) const { return U16(at) | static_cast<uint32_t>(U16(at + 2)) << 16; }

uint16_t ModuleSymbols::U16(size_t at) const { return static_cast<uint16_t>(U8(at) | U8(at + 1) << 8); }

uint8_t ModuleSymbols::U8(size_t at) const {
    return at < bytes_.size() ? static_cast<uint8_t>(bytes_[at]) : 0;
}

std::string ModuleSymbols::TextAt(size_t at) const {
    if (at >= bytes_.size())
        return {};
    return std::string(bytes_.data() + at, strnlen(bytes_.data() + at, bytes_.size() - at));
}

// ".debug_line" is longer than eight characters, so it is found only if the string table was there
// to resolve its name.
const ModuleSymbols::Section* ModuleSymbols::Find(const char* name) const {
    for (const Section& section : sections_)
        if (section.name == name)
            return &section;
    return nullptr;
}

// Takes the function with the highest start at or below the address. The table need not be sorted,
// so it is searched to the end. With functions at 0x1000 and 0x1200, 0x1234 gives the second one
// and "+0x34". Symbols are not checked for a size, so a large offset may lie beyond the function's
// end.
std::string ModuleSymbols::FunctionAt(uint32_t relativeAddress) const {
    std::string best;
    uint32_t bestAddress = 0;
    // The last byte of a record counts the auxiliary records behind it; these have another layout
    // and must be skipped.
    for (size_t i = 0; i < symbolCount_; i += 1 + U8(symbols_ + i * 18 + 17)) {
        size_t entry = symbols_ + i * 18;
        uint16_t section = U16(entry + 12);
        // The type bits 0x20 mark a function. Section 0 means the symbol is defined elsewhere, and
        // the negative special numbers read as large unsigned ones, which the last test drops.
        if ((U16(entry + 14) & 0x30) != 0x20 || section == 0 || section > sections_.size())
            continue;  // no function
        uint32_t address = sections_[section - 1].address + U32(entry + 8);
        if (address > relativeAddress || (!best.empty() && address < bestAddress))
            continue;
        // Four zero bytes at the start mean that the name lies in the string table, at the offset
        // in the next four; otherwise up to eight characters stand in the record itself.
        best = U32(entry) == 0 ? TextAt(strings_ + U32(entry + 4)) : TextAt(entry).substr(0, 8);
        bestAddress = address;
    }
    if (best.empty())
        return {};
    char offset[16];
    std::snprintf(offset, sizeof offset, "+0x%lx", static_cast<unsigned long>(relativeAddress - bestAddress));
    return Demangled(Undecorated(best)) + offset;
}

std::string ModuleSymbols::LineAt(uint32_t relativeAddress) const {
    const Section* lines = Find(".debug_line");
    if (!lines)
        return {};
    uint64_t address = static_cast<uint64_t>(imageBase_) + relativeAddress;
    size_t end = static_cast<size_t>(lines->fileOffset) + lines->size;
    // The units lie one behind another, each led by a length that does not count its own four
    // bytes.
    for (size_t unit = lines->fileOffset; unit + 4 < end && unit + 4 < bytes_.size();) {
        uint32_t length = U32(unit);
        // A zero length is the fill after the last unit, since a section's size in the file is
        // rounded up.
        if (length == 0 || length >= 0xfffffff0)
            return {};  // no 64-bit tables in a 32-bit module
        std::string found = LineIn(unit, unit + 4 + length, address);
        if (!found.empty())
            return found;
        unit += 4 + length;
    }
    return {};
}

// One unit of the line table: its header, then its program, run until a row
// covers the address.
std::string ModuleSymbols::LineIn(size_t unit, size_t end, uint64_t address) const {
    // All the readers below share and advance this one position, so they must be called in the
    // order of the fields.
    size_t at = unit + 4;
    // Unsigned LEB128: seven bits a byte, lowest first, with the high bit set while more follow,
    // so 0x80 0x01 is 128. Bits past the 64th are dropped, but their bytes are still consumed.
    auto uleb = [&]() {
        uint64_t value = 0;
        for (unsigned shift = 0; at < end; shift += 7) {
            uint8_t byte = U8(at++);
            if (shift < 64)
                value |= static_cast<uint64_t>(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                break;
        }
        return value;
    };
    auto sleb = [&]() {
        int64_t value = 0;
        unsigned shift = 0;
        uint8_t byte = 0;
        do {
            byte = U8(at++);
            if (shift < 64)
                value |= static_cast<int64_t>(byte & 0x7f) << shift;
            shift += 7;
        } while ((byte & 0x80) && at < end);
        // Bit 0x40 of the last byte is the sign: the single byte 0x7f reads as 127, and
        // subtracting 128 makes it -1.
        if (shift < 64 && (byte & 0x40))
            value |= -(static_cast<int64_t>(1) << shift);
        return value;
    };
    const Section* lineStrings = Find(".debug_line_str");
    const Section* strings = Find(".debug_str");
    auto stringIn = [&](const Section* section, uint32_t offset) {
        return section && offset < section->size ? TextAt(section->fileOffset + offset) : std::string();
    };
    // One entry of a version 5 directory or file table: its path and
    // directory index.
    auto entry = [&](const std::vector<std::pair<uint64_t, uint64_t>>& formats, std::string& path, uint64_t& directory) {
        // Each format pairs a kind of content with the form it is stored in. Content not needed
        // here, such as a checksum, still has to be stepped over, or the next entry would be read
        // from the wrong place.
        for (const auto& format : formats) {
            std::string text;
            uint64_t number = 0;
            switch (format.second) {
            case FormString:
                text = TextAt(at);
                at += text.size() + 1;
                break;
            case FormLineStrp:
                text = stringIn(lineStrings, U32(at));
                at += 4;
                break;
            case FormStrp:
                text = stringIn(strings, U32(at));
                at += 4;
                break;
            case FormUdata:
                number = uleb();
                break;
            case FormData1:
                number = U8(at++);
                break;
            case FormData2:
                number = U16(at);
                at += 2;
                break;
            case FormData4:
                number = U32(at);
                at += 4;
                break;
            case FormData8:
                at += 8;
                break;
            case FormData16:
                at += 16;
                break;
            case FormBlock:
                at += uleb();
                break;
            case FormBlock1:
                at += 1 + U8(at);
                break;
            case FormBlock2:
                at += 2 + U16(at);
                break;
            case FormBlock4:
                at += 4 + U32(at);
                break;
            default:
                // The size of an unknown form cannot be known, so the rest of the table is
                // unreadable and the unit is given up.
                return false;
            }
            // Content 1 is the path and 2 the directory index.
            if (format.first == 1)
                path = text;
            else if (format.first == 2)
                directory = number;
        }
        return true;
    };

    uint16_t version = U16(at);
    at += 2;
    uint8_t addressSize = 4;
    // Version 5 puts the address size and a segment selector size here; for older versions the
    // module's 4 bytes are assumed.
    if (version >= 5) {
        addressSize = U8(at);
        at += 2;
    }
    // The header length counts from behind its own field. Taking the program's start from it means
    // that the tables need not be read to their exact end.
    size_t program = at + 4 + U32(at);
    at += 4;
    uint8_t minimumLength = U8(at++);
    if (version >= 4)
        ++at;  // operations per instruction
    ++at;      // default is_stmt
    auto lineBase = static_cast<int8_t>(U8(at++));
    uint8_t lineRange = U8(at++);
    uint8_t opcodeBase = U8(at++);
    // A line range of zero would be divided by below, and an opcode base of zero would leave no
    // room for the counts.
    if (version < 2 || version > 5 || lineRange == 0 || opcodeBase == 0)
        return {};
    // The number of arguments of each standard opcode, indexed by opcode, with entry 0 unused. It
    // lets the program skip opcodes it has no use for.
    std::vector<uint8_t> argumentCounts(opcodeBase, 0);
    for (unsigned op = 1; op < opcodeBase; ++op)
        argumentCounts[op] = U8(at++);

    std::vector<std::string> directories;
    std::vector<std::pair<std::string, uint64_t>> files;  // path, directory
    if (version >= 5) {
        // Version 5 stores directories and then files in the same self-describing layout, and
        // counts both from 0.
        for (int table = 0; table < 2; ++table) {
            std::vector<std::pair<uint64_t, uint64_t>> formats(U8(at++));
            for (auto& format : formats) {
                format.first = uleb();
                format.second = uleb();
            }
            uint64_t count = uleb();
            for (uint64_t i = 0; i < count && at < program; ++i) {
                std::string path;
                uint64_t directory = 0;
                if (!entry(formats, path, directory))
                    return {};
                if (table == 0)
                    directories.push_back(path);
                else
                    files.emplace_back(path, directory);
            }
        }
    } else {
        directories.emplace_back();  // index 0: the unit's own directory
        // Before version 5 each list ends with an empty name, whose zero byte the increment after
        // the loop steps over.
        for (std::string name = TextAt(at); !name.empty() && at < program; name = TextAt(at)) {
            at += name.size() + 1;
            directories.push_back(name);
        }
        ++at;
        files.emplace_back();  // files count from 1
        for (std::string name = TextAt(at); !name.empty() && at < program; name = TextAt(at)) {
            at += name.size() + 1;
            uint64_t directory = uleb();
            // The modification time and the file length are read only to get past them.
            uleb();
            uleb();
            files.emplace_back(name, directory);
        }
    }

    auto place = [&](uint64_t file, int64_t line) {
        std::string path = file < files.size() ? files[file].first : std::string();
        if (!path.empty() && path[0] != '/' && !(path.size() > 1 && path[1] == ':') && file < files.size() &&
            files[file].second < directories.size() && !directories[files[file].second].empty())
            path = directories[files[file].second] + "/" + path;
        return path + ":" + std::to_string(line);
    };

    at = program;
    // The starting values the DWARF standard sets for each sequence; the end of a sequence
    // restores them.
    uint64_t rowAddress = 0, file = 1;
    int64_t line = 1;
    bool havePrevious = false;
    uint64_t previousAddress = 0, previousFile = 0;
    int64_t previousLine = 0;
    // A row covers the addresses up to the next row of its sequence.
    auto row = [&](bool endsSequence) {
        bool covers = havePrevious && previousAddress <= address && address < rowAddress;
        // After the end of a sequence there is no previous row, so the gap before the next
        // sequence is not credited to the last line.
        havePrevious = !endsSequence;
        previousAddress = rowAddress;
        previousFile = file;
        previousLine = line;
        return covers;
    };
    while (at < end) {
        uint8_t op = U8(at++);
        bool covered = false;
        // Kept before the opcode runs, because row overwrites the previous row with the new one,
        // and the address belongs to the old.
        uint64_t coveredFile = previousFile;
        int64_t coveredLine = previousLine;
        if (op >= opcodeBase) {
            // A special opcode moves address and line at once and adds a row. With base 13, line
            // base -5, range 14 and minimum length 1, opcode 75 gives 62: the address grows by 62
            // / 14 = 4 and the line by -5 + 6 = 1.
            unsigned adjusted = op - opcodeBase;
            rowAddress += (adjusted / lineRange) * minimumLength;
            line += lineBase + static_cast<int>(adjusted % lineRange);
            covered = row(false);
        } else if (op == 0) {
            uint64_t length = uleb();
            // The length covers the extended opcode and its operands, so one that is not handled
            // here is skipped whole.
            size_t next = at + static_cast<size_t>(length);
            uint8_t extended = U8(at++);
            if (extended == 1) {
                covered = row(true);
                rowAddress = 0;
                file = 1;
                line = 1;
            } else if (extended == 2) {
                rowAddress = addressSize == 8 ? U32(at) | static_cast<uint64_t>(U32(at + 4)) << 32 : U32(at);
            }
            at = next;
        } else if (op == 1) {
            covered = row(false);
        } else if (op == 2) {
            rowAddress += uleb() * minimumLength;
        } else if (op == 3) {
            line += sleb();
        } else if (op == 4) {
            file = uleb();
        } else if (op == 8) {
            // Advances the address as special opcode 255 would, but leaves the line alone and adds
            // no row: with base 13 and range 14, by 242 / 14 = 17 units.
            rowAddress += ((255 - opcodeBase) / lineRange) * minimumLength;
        } else if (op == 9) {
            // This advance is a plain two-byte number, neither LEB128 nor multiplied by the
            // minimum length.
            rowAddress += U16(at);
            at += 2;
        } else {
            // Columns, flags and opcodes unknown here do not affect the file or line, so only
            // their arguments are consumed.
            for (unsigned i = 0; i < argumentCounts[op]; ++i)
                uleb();
        }
        if (covered)
            return place(coveredFile, coveredLine);
    }
    return {};
}

}  // namespace host
