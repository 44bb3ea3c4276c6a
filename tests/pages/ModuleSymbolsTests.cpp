// The crash report's reading of the plug-in's debug file: the function and
// the source line at an address, checked at an export, whose address the
// system gives.
#include "ModuleSymbols.h"
#include "PluginModule.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

TEST(ModuleSymbols, NameTheFunctionAndLineAtAnAddressOfThePlugin) {
    std::wstring path = host::PluginModule::BesideProgram(L"npMorvane.dll");
    HMODULE module = LoadLibraryW(path.c_str());
    ASSERT_NE(module, nullptr);
    auto* entry = reinterpret_cast<char*>(GetProcAddress(module, "NP_Initialize"));
    ASSERT_NE(entry, nullptr);
    auto offset = static_cast<uint32_t>(entry - reinterpret_cast<char*>(module));
    host::ModuleSymbols symbols(path + L".debug");
    EXPECT_EQ(symbols.FunctionAt(offset), "NP_Initialize+0x0");
    EXPECT_EQ(symbols.FunctionAt(offset + 3), "NP_Initialize+0x3");
    std::string line = symbols.LineAt(offset);
    EXPECT_NE(line.find("src/entry/EntryPoints.cpp:"), std::string::npos) << line;
    FreeLibrary(module);
}

TEST(ModuleSymbols, KnowNothingOfAFileThatIsNoModule) {
    host::ModuleSymbols symbols(L"no such file.dll");
    EXPECT_EQ(symbols.FunctionAt(0x1000), "");
    EXPECT_EQ(symbols.LineAt(0x1000), "");
}

}  // namespace
