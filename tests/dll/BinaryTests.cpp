// What a browser and an installer see of the DLL before any call: its
// exports, the DLLs it needs, and the version resource by which a browser
// finds the plug-in and its MIME type.
#include "PluginFixture.h"

#include <algorithm>
#include <cctype>

namespace dlltests {
namespace {

// Reads the built DLL through Plugin() and compares its export names, import names and version
// resource with fixed expectations. The tests themselves call none of the plug-in's entry points,
// so a failure here points at how the DLL was linked or which resources went into it. Export names
// are sorted before they are compared, and import names pass through Lower first, because Windows
// ignores case in DLL names.
std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

TEST(Binary, ExportsExactlyTheThreeEntryPointsUndecorated) {
    std::vector<std::string> names = Plugin().ExportNames();
    // Sorted to match the alphabetical list below, so the comparison fails on a missing, extra or
    // decorated name but not on export order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"NP_GetEntryPoints", "NP_Initialize", "NP_Shutdown"}));
    // A function exported by ordinal alone has no name to appear in the list above; a count of
    // three next to three names rules it out.
    EXPECT_EQ(Plugin().ExportedFunctionCount(), 3u) << "no exports by ordinal only";
}

TEST(Binary, ImportsOnlyWindowsSystemDlls) {
    std::vector<std::string> imports = Plugin().ImportedDlls();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(imports.empty());
    for (const std::string& name : imports) {
        std::string dll = Lower(name);
        // A substring search also catches names with a suffix, such as libgcc_s_dw2-1.dll.
        EXPECT_EQ(dll.find("libgcc"), std::string::npos) << name;
        EXPECT_EQ(dll.find("libstdc++"), std::string::npos) << name;
        EXPECT_EQ(dll.find("libwinpthread"), std::string::npos) << name;
        EXPECT_EQ(dll.find("kelvora"), std::string::npos) << name << ": the component library is loaded by path";
    }
}

struct VersionItem {
    const char* item;
    const char* value;
};

class VersionResource : public ::testing::TestWithParam<VersionItem> {};

TEST_P(VersionResource, CarriesItemInStringBlock040904e4) {
    EXPECT_EQ(Plugin().VersionString(GetParam().item), GetParam().value);
}

// Each pair becomes a test of its own, so one wrong item does not hide the others.
INSTANTIATE_TEST_SUITE_P(Binary, VersionResource,
                         ::testing::Values(VersionItem{"MIMEType", "application/grid-plugin-version-1.0.0.1"},
                                           VersionItem{"FileDescription", "npMorvane-v-3.1.0.260043"},
                                           VersionItem{"ProductName", "Kelvora"},
                                           VersionItem{"OriginalFilename", "npMorvane.dll"},
                                           VersionItem{"InternalName", "npMorvane"},
                                           VersionItem{"FileVersion", "1, 0, 0, 1"},
                                           VersionItem{"ProductVersion", "1, 0, 0, 1"}));

TEST(Binary, FixedVersionsAre1001) {
    host::FixedVersion file = Plugin().FileVersion();
    host::FixedVersion product = Plugin().ProductVersion();
    EXPECT_EQ((std::vector<int>{file.major, file.minor, file.build, file.revision}), (std::vector<int>{1, 0, 0, 1}));
    EXPECT_EQ((std::vector<int>{product.major, product.minor, product.build, product.revision}),
              (std::vector<int>{1, 0, 0, 1}));
}

TEST(Binary, TranslationIsUsEnglishCodePage1252) {
    std::vector<host::VersionTranslation> translations = Plugin().Translations();
    ASSERT_EQ(translations.size(), 1u);
    EXPECT_EQ(translations[0].language, 0x0409);
    // The block name 040904e4 joins both numbers in hexadecimal: language 0409 and code page 04e4,
    // which is 1252.
    EXPECT_EQ(translations[0].codePage, 1252);
}

TEST(Binary, VersionResourceIsStoredUnderLanguage2052) {
    // 2052 is 0x0804, not the 0x0409 of the translation: the language a resource is stored under
    // is independent of the one its strings declare.
    EXPECT_EQ(Plugin().VersionResourceLanguages(), (std::vector<uint16_t>{2052}));
}

}  // namespace
}  // namespace dlltests
