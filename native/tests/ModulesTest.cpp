// The module layer: the program's own file name, cut names, and libraries
// loaded by wide paths whose file names are UTF-8 or not text at all.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <windows.h>

#include <fstream>
#include <string>

namespace {

// readlink writes no terminator, so the string is built from the returned length; a failed call
// (-1) gives an empty path.
std::string ProgramPath() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return std::string(path, length > 0 ? static_cast<size_t>(length) : 0);
}

// Widens byte by byte, which is right only for ASCII text; the non-ASCII names below are therefore
// spelled out as wide strings.
std::wstring Ascii(const std::string& text) { return std::wstring(text.begin(), text.end()); }

TEST(Modules, TheProgramsFileNameWholeOrCut) {
    const std::wstring program = Ascii(ProgramPath());
    wchar_t path[4096];
    EXPECT_EQ(program.size(), GetModuleFileNameW(nullptr, path, 4096));
    EXPECT_EQ(program, path);
    EXPECT_EQ(program.size(), GetModuleFileNameW(GetModuleHandleA(nullptr), path, 4096));

    // With room for 5, the path gets 4 characters and a terminator, and the answer is 5. An answer
    // equal to the size given thus means a cut name, the sign by which LibraryPathBesidePlugin
    // refuses a path.
    const DWORD shortSize = 5;
    EXPECT_EQ(shortSize, GetModuleFileNameW(nullptr, path, shortSize)) << "a cut name answers the whole size";
    EXPECT_EQ(program.substr(0, shortSize - 1), path);
    const DWORD exact = static_cast<DWORD>(program.size());
    EXPECT_EQ(exact, GetModuleFileNameW(nullptr, path, exact)) << "no room for the terminator";
}

TEST(Modules, LibrariesByWidePaths) {
    char folderTemplate[] = "/tmp/morvane-modules-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folderTemplate));
    const std::string folder = folderTemplate;
    const std::string probe = ProgramPath().substr(0, ProgramPath().rfind('/') + 1) + "kelvoraDll.dll";

    // Each file name is given as the bytes on disk and as the wide name that must reach them. In
    // the last one, bytes that are not valid UTF-8 each become 0xDC00 plus the byte, so 0xFF is
    // 0xDCFF. The bytes ED A0 80 have the form of UTF-8 but would encode a surrogate, so they too
    // are carried over one by one.
    const struct {
        std::string fileName;
        std::wstring wideName;
    } names[] = {
        {"plain.so", L"plain.so"},
        {"\xc3\xbcmlaut-\xe2\x82\xac-\xf0\x9f\x8e\x9e.so", L"\u00fcmlaut-\u20ac-\U0001F39E.so"},
        {"raw-\xff\xc3-\xed\xa0\x80.so", std::wstring(L"raw-") + wchar_t(0xDCFF) + wchar_t(0xDCC3) + L"-" +
                                           wchar_t(0xDCED) + wchar_t(0xDCA0) + wchar_t(0xDC80) + L".so"},
    };
    for (const auto& name : names) {
        const std::string path = folder + "/" + name.fileName;
        {
            // The inner block closes both streams, so the copy is written out in full before it is
            // loaded.
            std::ifstream from(probe, std::ios::binary);
            std::ofstream to(path, std::ios::binary);
            to << from.rdbuf();
        }
        HMODULE module = LoadLibraryExW((Ascii(folder) + L"/" + name.wideName).c_str(), nullptr,
                                        LOAD_WITH_ALTERED_SEARCH_PATH);
        ASSERT_NE(nullptr, module) << name.fileName;
        EXPECT_NE(nullptr, GetProcAddress(module, "GetKelvoraModule"));
        EXPECT_EQ(nullptr, GetProcAddress(module, "NoSuchFunction"));
        wchar_t loadedPath[4096];
        ASSERT_NE(0u, GetModuleFileNameW(module, loadedPath, 4096));
        EXPECT_EQ(Ascii(folder) + L"/" + name.wideName, loadedPath) << name.fileName;
        // The loaded module keeps its mapping after the file is unlinked, and the folder must be
        // empty for rmdir at the end.
        unlink(path.c_str());
    }
    EXPECT_EQ(nullptr, LoadLibraryExW((Ascii(folder) + L"/missing.so").c_str(), nullptr, 0));
    EXPECT_EQ(nullptr, GetProcAddress(nullptr, "GetKelvoraModule"));
    rmdir(folder.c_str());
}

}  // namespace
