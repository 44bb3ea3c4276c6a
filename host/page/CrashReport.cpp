/*
 * Handles a fault that reached the top of the process: prints the exception and its place, then
 * what the run was doing, and ends the process. The faulting address is turned into a module and
 * an offset in it, and the offset into a function name by reading the symbol table straight from
 * the file on disk. The byte readers answer 0 past the end, so a missing or cut-off file fails the
 * signature checks and yields no name.
 */
#include "CrashReport.h"

#include "RunActivity.h"
#include "RunStatus.h"
#include "WideText.h"

#include <cxxabi.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace host {

namespace {

uint32_t Read32(const std::vector<char>& bytes, size_t at) {
    if (at + 4 > bytes.size())
        return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    // The bytes are little-endian: 50 45 00 00 gives 0x00004550. The top byte is made unsigned
    // first, as shifting it as an int could reach the sign bit.
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

uint16_t Read16(const std::vector<char>& bytes, size_t at) {
    if (at + 2 > bytes.size())
        return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}

std::string Demangled(const std::string& name) {
    int status = 0;
    char* readable = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    // Plain C names are usually no mangled names and come back unchanged. The buffer is allocated
    // with malloc, so it goes back through free.
    if (status != 0 || !readable)
        return name;
    std::string text = readable;
    std::free(readable);
    return text;
}

const char* ExceptionName(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
        return "access violation";
    case EXCEPTION_STACK_OVERFLOW:
        return "stack overflow";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
        return "integer division by zero";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
        return "illegal instruction";
    case EXCEPTION_PRIV_INSTRUCTION:
        return "privileged instruction";
    case EXCEPTION_BREAKPOINT:
        return "breakpoint";
    case EXCEPTION_IN_PAGE_ERROR:
        return "in-page error";
    default:
        return "exception";
    }
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

LONG WINAPI ReportCrash(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
    void* address = record.ExceptionAddress;
    // Brings out the page's buffered output before the report; TerminateProcess would discard it.
    std::fflush(stdout);
    std::fprintf(stderr, "host: CRASH: 0x%08lX (%s", static_cast<unsigned long>(record.ExceptionCode),
                 ExceptionName(record.ExceptionCode));
    // For an access violation the first parameter is 1 for a write and the second is the address
    // that was touched.
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2)
        std::fprintf(stderr, " %s 0x%08lX", record.ExceptionInformation[0] == 1 ? "writing" : "reading",
                     static_cast<unsigned long>(record.ExceptionInformation[1]));
    std::fprintf(stderr, ") at 0x%08lX", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(address)));
    MEMORY_BASIC_INFORMATION memory;
    wchar_t module[MAX_PATH];
    // The allocation base of a loaded image is also its module handle. For code outside any module
    // the name lookup fails and only the address is printed.
    if (VirtualQuery(address, &memory, sizeof memory) && memory.AllocationBase &&
        GetModuleFileNameW(static_cast<HMODULE>(memory.AllocationBase), module, MAX_PATH)) {
        std::wstring path = module;
        uint32_t offset = static_cast<uint32_t>(static_cast<char*>(address) - static_cast<char*>(memory.AllocationBase));
        std::fprintf(stderr, " in %s+0x%lX", Utf8Of(path.substr(path.find_last_of(L"\\/") + 1)).c_str(),
                     static_cast<unsigned long>(offset));
        // Symbols split off into a .debug file take precedence, as the module itself may have been
        // stripped.
        std::wstring symbols = Exists(path + L".debug") ? path + L".debug" : path;
        std::string function = FunctionAt(symbols, offset);
        if (!function.empty())
            std::fprintf(stderr, ", in %s", function.c_str());
    }
    std::fprintf(stderr, "\n");
    WriteRunActivities(stderr);
    std::fflush(stderr);
    // Ends the process without running destructors or exit handlers, which could fault again in
    // the damaged state.
    TerminateProcess(GetCurrentProcess(), RunCrashed);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void InstallCrashReport() {
    // Without these flags Windows could show a dialog and leave an unattended run waiting.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(ReportCrash);
}

std::string FunctionAt(const std::wstring& path, uint32_t relativeAddress) {
    std::ifstream file(path.c_str(), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (Read16(bytes, 0) != 0x5a4d)
        return {};
    size_t header = Read32(bytes, 0x3c);
    if (Read32(bytes, header) != 0x00004550)
        return {};
    size_t fileHeader = header + 4;
    uint16_t sectionCount = Read16(bytes, fileHeader + 2);
    size_t symbols = Read32(bytes, fileHeader + 8);
    size_t symbolCount = Read32(bytes, fileHeader + 12);
    // The section headers follow the 20-byte file header and the optional header, whose size is
    // stored at offset 16.
    size_t sections = fileHeader + 20 + Read16(bytes, fileHeader + 16);
    // The string table follows the 18-byte symbol records directly: 10 symbols at 0x400 put it at
    // 0x4B4.
    size_t strings = symbols + symbolCount * 18;
    // Having the whole symbol table inside the file is what allows the loop to index `bytes`
    // directly.
    if (symbols == 0 || strings > bytes.size())
        return {};
    std::string best;
    uint32_t bestAddress = 0;
    // The last byte of a record counts the auxiliary records after it, which are not symbols and
    // must be skipped.
    for (size_t i = 0; i < symbolCount; i += 1 + static_cast<unsigned char>(bytes[symbols + i * 18 + 17])) {
        size_t entry = symbols + i * 18;
        uint16_t section = Read16(bytes, entry + 12);
        uint16_t type = Read16(bytes, entry + 14);
        // Keeps functions defined in a section. Section numbers start at 1; 0 means undefined, and
        // the negative special numbers read as large unsigned ones.
        if ((type & 0x30) != 0x20 || section == 0 || section > sectionCount)
            continue;
        // A section at 0x1000 and a symbol value of 0x234 give 0x1234; a fault at 0x1240 is then
        // reported as +0xC.
        uint32_t address = Read32(bytes, sections + (section - 1) * 40u + 12) + Read32(bytes, entry + 8);
        // Looks for the highest start not above the address, as the table need not be sorted. Of
        // two symbols at one address the later wins.
        if (address > relativeAddress || (!best.empty() && address < bestAddress))
            continue;
        std::string name;
        // Four zero bytes mean that the name is in the string table, at the offset that follows.
        // Otherwise it is stored in place, with no terminating zero when it fills all 8 bytes.
        if (Read32(bytes, entry) == 0) {
            size_t at = strings + Read32(bytes, entry + 4);
            if (at < bytes.size())
                name = std::string(bytes.data() + at, strnlen(bytes.data() + at, bytes.size() - at));
        } else {
            name = std::string(bytes.data() + entry, strnlen(bytes.data() + entry, 8));
        }
        best = name;
        bestAddress = address;
    }
    if (best.empty())
        return {};
    // The i386 decorations: a leading underscore, and "@bytes" for stdcall.
    if (best[0] == '_')
        best.erase(0, 1);
    size_t at = best.rfind('@');
    // "_Foo@12" becomes "Foo". Only digits may follow the '@', and one at the very start stays, so
    // the name cannot become empty here.
    if (at != std::string::npos && at > 0 && best.find_first_not_of("0123456789", at + 1) == std::string::npos)
        best.erase(at);
    char offset[16];
    std::snprintf(offset, sizeof offset, "+0x%lX", static_cast<unsigned long>(relativeAddress - bestAddress));
    return Demangled(best) + offset;
}

}  // namespace host
