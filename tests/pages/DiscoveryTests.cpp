// Finding the plug-in in a plug-ins folder as a Windows browser does: which
// names count, which files are passed over before loading (another
// processor's image, no MIME type), how the MIME types are read, and that a
// file named by several places is listed once.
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

// Reads the whole file in binary mode, so no line end is changed. A file that cannot be opened
// gives an empty vector rather than an error, so the DLLs that the fixture reads through this must
// be in place before a test cuts or patches their bytes.
std::vector<char> Bytes(const std::wstring& path) {
    std::ifstream file(path.c_str(), std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Creates the file or replaces what it held. The stream closes when the function returns, so the
// finder can open the complete file right afterwards.
void Write(const std::wstring& path, const std::vector<char>& bytes) {
    std::ofstream file(path.c_str(), std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The bytes of a PE image with another machine type in its file header.
std::vector<char> WithMachine(std::vector<char> image, uint16_t machine) {
    // A PE image keeps the offset of its PE header at 0x3c. Only the two low bytes are read, so
    // the header must lie within the first 64 KB. The casts to unsigned char stop sign extension:
    // a byte 0x80 must count as 128, not as a negative number.
    uint32_t header = static_cast<unsigned char>(image[0x3c]) | static_cast<unsigned char>(image[0x3d]) << 8;
    // The machine type follows the four signature bytes "PE\0\0" and is stored low byte first, so
    // 0x8664 is written as 0x64 and then 0x86. The image is a by-value copy, which leaves the
    // fixture's bytes as they were.
    image[header + 4] = static_cast<char>(machine & 0xff);
    image[header + 5] = static_cast<char>(machine >> 8);
    return image;
}

// A folder of its own for each test, with the files it is given.
class PluginsFolder : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps test programs running at the same time apart, while the tests
        // within one process use the same folder name in turn. The path ends in a backslash, so
        // file names are appended to it directly.
        folder = std::wstring(temp) + L"morvane-plugins-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        CreateDirectoryW(folder.c_str(), nullptr);
    }

    void TearDown() override {
        // The files go first because RemoveDirectoryW removes only an empty folder. The names are
        // those Add() recorded; a file made in another way is not deleted here.
        for (const std::wstring& name : names)
            DeleteFileW((folder + name).c_str());
        RemoveDirectoryW(folder.c_str());
    }

    // The name may lead into a subfolder, as "sub\\npMorvane.dll" does, but that subfolder must
    // exist already, since opening the stream does not create it.
    void Add(const std::wstring& name, const std::vector<char>& bytes) {
        Write(folder + name, bytes);
        names.push_back(name);
    }

    std::vector<std::wstring> FoundNames() const {
        std::vector<std::wstring> found;
        // Plugins() can also list registered files that lie elsewhere, so only paths that begin
        // with this folder are kept. Without that filter the result would depend on what is
        // installed on the machine running the test.
        for (const host::PluginFile& plugin : host::PluginFinder(folder).Plugins())
            if (plugin.path.compare(0, folder.size(), folder) == 0)
                found.push_back(plugin.path.substr(folder.size()));
        return found;
    }

    // Both DLLs are read anew for each test, since the test framework builds a fresh fixture
    // object every time. The first one is the plug-in that should be found; the second is a DLL
    // whose version resource names no MIME type.
    const std::vector<char> plugin = Bytes(host::PluginModule::BesideProgram(L"npMorvane.dll"));
    const std::vector<char> component = Bytes(host::PluginModule::BesideProgram(L"kelvoraDll.dll"));
    std::wstring folder;
    std::vector<std::wstring> names;
};

// The registry as a test gives it: the files registered under each root,
// read as the finder reads a registered file.
class GivenRegistry : public host::PluginFinder {
public:
    GivenRegistry(std::wstring folder, std::vector<std::wstring> user, std::vector<std::wstring> machine)
        : PluginFinder(std::move(folder)), user_(std::move(user)), machine_(std::move(machine)) {}

protected:
    // Takes the place of the finder's own lookup, so the outcome does not depend on the machine's
    // registry. The made-up key names count from 1: the second path of a root is reported under
    // @entry2.
    std::vector<host::PluginFile> Registered(HKEY root, const char* rootName) override {
        std::vector<host::PluginFile> plugins;
        const std::vector<std::wstring>& paths = root == HKEY_CURRENT_USER ? user_ : machine_;
        for (size_t i = 0; i < paths.size(); ++i) {
            host::PluginFile file;
            std::string key = std::string(rootName) + "\\Software\\MozillaPlugins\\@entry" + std::to_string(i + 1);
            // ReadPluginFile() answers an empty string when the file was read and the reason
            // otherwise. A path that cannot be read is dropped here without a word.
            if (host::ReadPluginFile(paths[i], "registered under " + key, file).empty())
                plugins.push_back(file);
        }
        return plugins;
    }

private:
    std::vector<std::wstring> user_;
    std::vector<std::wstring> machine_;
};

std::wstring Upper(std::wstring text) {
    CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

std::wstring ForwardSlashes(std::wstring text) {
    std::replace(text.begin(), text.end(), L'\\', L'/');
    return text;
}

// The file must exist for Windows to give its short name. On failure the call returns 0, and when
// the buffer is too small it returns the size needed; in both cases the path comes back as it was,
// and the case that uses it merely repeats the plain spelling.
std::wstring Short(const std::wstring& path) {
    wchar_t name[MAX_PATH];
    DWORD length = GetShortPathNameW(path.c_str(), name, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(name) : path;
}

TEST(PluginFileName, OnlyNpDotDllNamesCountInAnyCase) {
    // The names sit close to the edges of the rule: "np.dll" has nothing between prefix and
    // extension and still counts, while one letter less in the prefix, or one more or less in the
    // extension, does not.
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
    // The parentheses around the list keep the macro from taking the comma inside the braces as
    // the start of another argument.
    EXPECT_EQ(host::SplitMimeTypes("a/b|c/d"), (List{"a/b", "c/d"}));
    // Empty items are dropped, both between two bars and after the last one, so five separated
    // pieces of text shrink to the two types.
    EXPECT_EQ(host::SplitMimeTypes("a/b||c/d|"), (List{"a/b", "c/d"}));
    EXPECT_EQ(host::SplitMimeTypes(""), List{});
}

TEST_F(PluginsFolder, TheMachineTypeIsReadFromTheFileHeader) {
    Add(L"i386.dll", plugin);
    Add(L"amd64.dll", WithMachine(plugin, 0x8664));
    Add(L"text.dll", std::vector<char>{'n', 'o', ' ', 'P', 'E'});
    // The first 0x40 bytes include the header offset at 0x3c but nothing of the header it points
    // to. Reading the machine type must therefore allow for an offset beyond the end of the file
    // and answer 0.
    Add(L"cut.dll", std::vector<char>(plugin.begin(), plugin.begin() + 0x40));
    EXPECT_EQ(host::PeMachineOf(folder + L"i386.dll"), host::PeMachineI386);
    EXPECT_EQ(host::PeMachineOf(folder + L"amd64.dll"), 0x8664);
    EXPECT_EQ(host::PeMachineOf(folder + L"text.dll"), 0);
    EXPECT_EQ(host::PeMachineOf(folder + L"cut.dll"), 0);
    EXPECT_EQ(host::PeMachineOf(folder + L"missing.dll"), 0);
}

TEST_F(PluginsFolder, KeepsTheNpDllsForI386ThatNameAMimeType) {
    // Of the five files two pass. The others each break one rule: the name without "np", the image
    // for another processor, and the DLL without a MIME type.
    Add(L"npMorvane.dll", plugin);
    Add(L"NPCOPY.DLL", plugin);
    Add(L"Morvane.dll", plugin);
    Add(L"npMorvane64.dll", WithMachine(plugin, 0x8664));
    Add(L"npKelvora.dll", component);
    std::vector<std::wstring> found = FoundNames();
    // The order in which the folder is listed is not part of the check. After sorting, the capital
    // name comes first because 'N' has a lower code than 'n'.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::wstring>{L"NPCOPY.DLL", L"npMorvane.dll"}));

    host::PluginFile chosen;
    ASSERT_TRUE(host::PluginFinder(folder).Find("application/grid-plugin-version-1.0.0.1", chosen));
    EXPECT_EQ(chosen.productName, "Kelvora");
    EXPECT_EQ(chosen.description, "npMorvane-v-3.1.0.260043");
    EXPECT_EQ(chosen.origin.find("in the plug-ins folder"), 0u);
    EXPECT_FALSE(host::PluginFinder(folder).Find("application/other", chosen));
}

// Each file and folder passed over is reported with why.
TEST_F(PluginsFolder, SaysWhyEachFileIsPassedOver) {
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
    host::PluginFinder finder(folder);
    host::PluginFile chosen;
    // The search has to run before PassedOver() is read, since that is what fills the report.
    EXPECT_FALSE(finder.Find("application/grid-plugin-version-1.0.0.1", chosen));
    std::string report;
    for (const std::string& line : finder.PassedOver())
        report += line + "\n";
    for (const auto& c : cases)
        EXPECT_NE(report.find(c.why), std::string::npos) << c.why << " in\n" << report;
}

TEST_F(PluginsFolder, SaysWhyAFolderGivesNothing) {
    std::string folderName = host::Utf8Of(folder);
    host::PluginFinder empty(folder);
    // Called only for the reasons it leaves in PassedOver(); the list itself is not used.
    empty.Plugins();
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
    // The line about a plug-in of another type is added by Find() after the search, which is why
    // it is the last one.
    EXPECT_EQ(other.PassedOver().back(), folderName + "npMorvane.dll, found in the plug-ins folder " + folderName +
                                             ", serves application/grid-plugin-version-1.0.0.1, not application/other");
}

// As browsers list it: one file, however many places name it and however
// they spell it, is one plug-in, named by the first place that found it.
TEST_F(PluginsFolder, AFileFoundInSeveralPlacesIsListedOnceAsTheFirstPlaceFoundIt) {
    Add(L"npMorvane.dll", plugin);
    // The subfolder must exist for the spelling through "sub\\..", and it later holds the second
    // file of the same name.
    CreateDirectoryW((folder + L"sub").c_str(), nullptr);
    const std::wstring file = folder + L"npMorvane.dll";
    const std::string inFolder = "in the plug-ins folder " + host::Utf8Of(folder);
    const struct {
        const char* spelled;
        std::wstring path;
    } cases[] = {
        {"as the folder has it", file},
        {"in capitals", Upper(file)},
        {"with forward slashes", ForwardSlashes(file)},
        {"through . and ..", folder + L".\\sub\\..\\npMorvane.dll"},
        {"by its short name", Short(file)},
    };
    for (const auto& c : cases) {
        // The same path is registered under both roots, so three places name one file. One plug-in
        // must remain, with the folder's origin and spelling, and each registration must leave a
        // line in PassedOver().
        GivenRegistry finder(folder, {c.path}, {c.path});
        std::vector<host::PluginFile> found = finder.Plugins();
        ASSERT_EQ(found.size(), 1u) << c.spelled;
        EXPECT_EQ(found[0].origin, inFolder) << c.spelled;
        EXPECT_EQ(found[0].path, file) << c.spelled;
        for (const char* root : {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"}) {
            // The line quotes the path as the registry spelled it, not as the folder has it.
            const std::string line = host::Utf8Of(c.path) + ", found registered under " + root +
                                     "\\Software\\MozillaPlugins\\@entry1, is the file found " + inFolder + " already";
            EXPECT_NE(std::find(finder.PassedOver().begin(), finder.PassedOver().end(), line), finder.PassedOver().end())
                << c.spelled << ": " << line;
        }
    }

    // Without the folder, the user's registration comes first.
    GivenRegistry registered(L"", {Upper(file)}, {file, ForwardSlashes(file)});
    std::vector<host::PluginFile> found = registered.Plugins();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].origin, "registered under HKEY_CURRENT_USER\\Software\\MozillaPlugins\\@entry1");

    // Another file of the same name is another plug-in.
    Add(L"sub\\npMorvane.dll", plugin);
    // The copy has the same name and the same bytes but is a different file, so it is listed. The
    // machine's entry names the folder's file again and adds nothing, which makes two in all.
    GivenRegistry other(folder, {folder + L"sub\\npMorvane.dll"}, {file});
    found = other.Plugins();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].origin, inFolder);
    EXPECT_EQ(found[1].origin, "registered under HKEY_CURRENT_USER\\Software\\MozillaPlugins\\@entry1");
    RemoveDirectoryW((folder + L"sub").c_str());
}

}  // namespace
