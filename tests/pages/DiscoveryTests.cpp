// Finding the plug-in in a plug-ins folder as a Windows browser does: which
// names count, which files are passed over before loading (another
// processor's image, no MIME type), and how the MIME types are read.
#include "PeMachine.h"
#include "PluginFile.h"
#include "PluginFinder.h"
#include "PluginModule.h"
#include "WideText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Reads the whole file in binary mode, as text mode on Windows would change line ends and stop at
// a Ctrl+Z byte. A file that cannot be opened gives an empty vector.
std::vector<char> Bytes(const std::wstring& path) {
    std::ifstream file(path.c_str(), std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Replaces an existing file. The stream closes on return, so the finder can open the file straight
// afterwards.
void Write(const std::wstring& path, const std::vector<char>& bytes) {
    std::ofstream file(path.c_str(), std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The bytes of a PE image with another machine type in its file header.
std::vector<char> WithMachine(std::vector<char> image, uint16_t machine) {
    // The DOS header keeps the offset of the PE header at 0x3c. The two low bytes are enough for
    // offsets below 65536, and the unsigned casts keep a byte such as 0xF8 from turning negative.
    uint32_t header = static_cast<unsigned char>(image[0x3c]) | static_cast<unsigned char>(image[0x3d]) << 8;
    // Four bytes of signature come before the machine type, which is stored low byte first: 0x8664
    // is written as 0x64, then 0x86.
    image[header + 4] = static_cast<char>(machine & 0xff);
    image[header + 5] = static_cast<char>(machine >> 8);
    return image;
}

// A folder of its own for each test, with the files it is given.
class PluginsFolder : public ::testing::Test {
protected:
    // The process id keeps test programs that run at the same time apart. Tests within one process
    // use the same path in turn, so each relies on the one before having cleaned up. The path ends
    // in a backslash, and file names are simply appended.
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder = std::wstring(temp) + L"morvane-plugins-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        CreateDirectoryW(folder.c_str(), nullptr);
    }

    // RemoveDirectoryW removes only an empty folder, so a file has to be created through Add() to
    // be listed in names and deleted here.
    void TearDown() override {
        for (const std::wstring& name : names)
            DeleteFileW((folder + name).c_str());
        RemoveDirectoryW(folder.c_str());
    }

    void Add(const std::wstring& name, const std::vector<char>& bytes) {
        Write(folder + name, bytes);
        names.push_back(name);
    }

    // Keeps the plug-ins whose path begins with the test's folder and cuts that folder off, so a
    // plug-in found elsewhere does not disturb the comparison.
    std::vector<std::wstring> FoundNames() const {
        std::vector<std::wstring> found;
        for (const host::PluginFile& plugin : host::PluginFinder(folder).Plugins())
            if (plugin.path.compare(0, folder.size(), folder) == 0)
                found.push_back(plugin.path.substr(folder.size()));
        return found;
    }

    // Real images from beside the test program, which the tests copy and alter in memory. They are
    // members, so they are read before SetUp() and anew for each test.
    const std::vector<char> plugin = Bytes(host::PluginModule::BesideProgram(L"npMorvane.dll"));
    const std::vector<char> component = Bytes(host::PluginModule::BesideProgram(L"kelvoraDll.dll"));
    std::wstring folder;
    std::vector<std::wstring> names;
};

TEST(PluginFileName, OnlyNpDotDllNamesCountInAnyCase) {
    const struct {
        const wchar_t* name;
        bool counts;
    } cases[] = {
        {L"npMorvane.dll", true}, {L"NPMORVANE.DLL", true}, {L"np.dll", true},     {L"Np_x.Dll", true},
        {L"Morvane.dll", false},  {L"npMorvane.dl", false}, {L"npMorvane.dllx", false}, {L"xnp.dll", false},
        {L"npMorvane", false},    {L"n.dll", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::IsPluginFileName(c.name), c.counts) << std::string(c.name, c.name + wcslen(c.name));
}

TEST(PluginFileName, TheMimeTypeItemListsTypesSeparatedByBars) {
    using List = std::vector<std::string>;
    EXPECT_EQ(host::SplitMimeTypes("application/grid-plugin-version-1.0.0.1"),
              List{"application/grid-plugin-version-1.0.0.1"});
    // The parentheses around the list keep the macro from taking its comma as a separator between
    // arguments.
    EXPECT_EQ(host::SplitMimeTypes("a/b|c/d"), (List{"a/b", "c/d"}));
    // Empty items are dropped, whether between two bars or after the last one, so this gives the
    // same two types as the line above.
    EXPECT_EQ(host::SplitMimeTypes("a/b||c/d|"), (List{"a/b", "c/d"}));
    EXPECT_EQ(host::SplitMimeTypes(""), List{});
}

TEST_F(PluginsFolder, TheMachineTypeIsReadFromTheFileHeader) {
    Add(L"i386.dll", plugin);
    Add(L"amd64.dll", WithMachine(plugin, 0x8664));
    // Five bytes are too short to hold the header offset at 0x3c.
    Add(L"text.dll", std::vector<char>{'n', 'o', ' ', 'P', 'E'});
    // The first 0x40 bytes include the offset at 0x3c but not the PE header it points to, so the
    // offset must be checked against the file's size. The answer is 0, as for a missing file.
    Add(L"cut.dll", std::vector<char>(plugin.begin(), plugin.begin() + 0x40));
    EXPECT_EQ(host::PeMachineOf(folder + L"i386.dll"), host::PeMachineI386);
    EXPECT_EQ(host::PeMachineOf(folder + L"amd64.dll"), 0x8664);
    EXPECT_EQ(host::PeMachineOf(folder + L"text.dll"), 0);
    EXPECT_EQ(host::PeMachineOf(folder + L"cut.dll"), 0);
    EXPECT_EQ(host::PeMachineOf(folder + L"missing.dll"), 0);
}

// Each of the last three files fails one condition alone: Morvane.dll lacks the np prefix,
// npMorvane64.dll has another machine type, and npKelvora.dll names no MIME type.
TEST_F(PluginsFolder, KeepsTheNpDllsForI386ThatNameAMimeType) {
    Add(L"npMorvane.dll", plugin);
    Add(L"NPCOPY.DLL", plugin);
    Add(L"Morvane.dll", plugin);
    Add(L"npMorvane64.dll", WithMachine(plugin, 0x8664));
    Add(L"npKelvora.dll", component);
    std::vector<std::wstring> found = FoundNames();
    // The order in which a folder is listed is not promised. After sorting, the upper-case name
    // comes first, because 'N' has a lower code than 'n'.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::wstring>{L"NPCOPY.DLL", L"npMorvane.dll"}));

    host::PluginFile chosen;
    ASSERT_TRUE(host::PluginFinder(folder).Find("application/grid-plugin-version-1.0.0.1", chosen));
    EXPECT_EQ(chosen.productName, "Kelvora");
    EXPECT_EQ(chosen.description, "npMorvane-v-3.1.0.260043");
    // A position of 0 means that the origin begins with these words; the rest of the text is left
    // open.
    EXPECT_EQ(chosen.origin.find("in the plug-ins folder"), 0u);
    EXPECT_FALSE(host::PluginFinder(folder).Find("application/other", chosen));
}

// Each file and folder passed over is reported with why.
TEST_F(PluginsFolder, SaysWhyEachFileIsPassedOver) {
    // The field why is a part of the expected message, not the whole of it: the one for npHalf.dll
    // stops before the sizes, which depend on the build. That file keeps its headers and loses its
    // second half, so its machine type is still readable and the shortness is what gets reported.
    const struct {
        const wchar_t* name;
        std::vector<char> bytes;
        const char* why;
    } cases[] = {
        {L"npText.dll", {'n', 'o', ' ', 'P', 'E'}, "npText.dll is no PE image"},
        {L"npWide.dll", WithMachine(plugin, 0x8664), "npWide.dll is built for x86-64 (machine 0x8664), not for i386"},
        {L"npHalf.dll", std::vector<char>(plugin.begin(), plugin.begin() + plugin.size() / 2),
         "npHalf.dll is cut short: it has "},
        {L"npKelvora.dll", component, "npKelvora.dll has no MIMEType in its version resource"},
    };
    for (const auto& c : cases)
        Add(c.name, c.bytes);
    // Find() and PassedOver() must be called on the same finder, in this order, as the reasons are
    // gathered during the search.
    host::PluginFinder finder(folder);
    host::PluginFile chosen;
    EXPECT_FALSE(finder.Find("application/grid-plugin-version-1.0.0.1", chosen));
    // The lines are joined and searched, so the test does not depend on the order in which the
    // files are visited.
    std::string report;
    for (const std::string& line : finder.PassedOver())
        report += line + "\n";
    for (const auto& c : cases)
        EXPECT_NE(report.find(c.why), std::string::npos) << c.why << " in\n" << report;
}

TEST_F(PluginsFolder, SaysWhyAFolderGivesNothing) {
    std::string folderName = host::Utf8Of(folder);
    // This runs while the folder is still empty; the plug-in is added further down for the last
    // case.
    host::PluginFinder empty(folder);
    empty.Plugins();
    // Fatal, since the next line reads element 0.
    ASSERT_FALSE(empty.PassedOver().empty());
    EXPECT_EQ(empty.PassedOver()[0], "the plug-ins folder " + folderName + " has no np*.dll file");

    host::PluginFinder missing(folder + L"missing\\");
    missing.Plugins();
    ASSERT_FALSE(missing.PassedOver().empty());
    EXPECT_EQ(missing.PassedOver()[0], "the plug-ins folder " + folderName + "missing\\ does not exist");

    Add(L"npMorvane.dll", plugin);
    host::PluginFinder other(folder);
    host::PluginFile chosen;
    EXPECT_FALSE(other.Find("application/other", chosen));
    // The mismatch is noted after the folder has been searched, so it is the last line. It names
    // both the type the file serves and the one asked for.
    EXPECT_EQ(other.PassedOver().back(), folderName + "npMorvane.dll, found in the plug-ins folder " + folderName +
                                             ", serves application/grid-plugin-version-1.0.0.1, not application/other");
}

}  // namespace
