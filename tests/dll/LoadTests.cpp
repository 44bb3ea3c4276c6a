// Where the plug-in finds its component library: only beside itself, never
// through the DLL search path; and where the library's own imports come
// from: its folder and the system's, never the current folder. Each case runs in a process of its own (ctest
// runs one per case) that has not loaded any kelvoraDll.dll yet, with the
// plug-in copied into a fresh folder laid out for the case. The program's own
// folder, bin/, always holds the stand-in, so a search-path load would find it.
#include "Browser.h"
#include "Embedding.h"
#include "KelvoraHelper.h"
#include "PluginModule.h"
#include "ScratchFolder.h"
#include "Variants.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace dlltests {
namespace {

using namespace host;

std::wstring Folder(const std::wstring& file) { return file.substr(0, file.find_last_of(L"\\/")); }

std::wstring LoadedPath(HMODULE module) {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    return std::wstring(path, length);
}

// A counting function that the stand-in exports for the tests, or null.
using StandInCount = int (*)();
StandInCount StandInFunction(HMODULE library, const char* name) {
    return reinterpret_cast<StandInCount>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

class Load : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GetModuleHandleW(L"kelvoraDll.dll"), nullptr) << "run each case in a process of its own";
    }

    // Loads the plug-in copy and gives one embedding its window; answers
    // what NPP_SetWindow answered.
    NPError EmbedFrom(const std::wstring& pluginPath) {
        module_.reset(new PluginModule(pluginPath));
        EXPECT_TRUE(module_->IsLoaded());
        EXPECT_EQ(module_->Start(browser_.Functions()), NPERR_NO_ERROR);
        embedding_.reset(new Embedding(*module_, browser_));
        EXPECT_EQ(embedding_->NewAnswer(), NPERR_NO_ERROR);
        return embedding_->SetWindow();
    }

    void ExpectFailedWithoutTrace() {
        EXPECT_EQ(embedding_->Npp()->pdata, nullptr) << "the instance is gone";
        EXPECT_EQ(embedding_->Window().CurrentProcedure(), embedding_->Window().OwnProcedure());
        EXPECT_EQ(embedding_->Destroy(), NPERR_NO_ERROR);
        EXPECT_EQ(browser_.LiveBlocks(), 0u);
        EXPECT_EQ(browser_.LiveObjects(), 0u);
        EXPECT_EQ(browser_.Errors(), 0u);
    }

    void TearDown() override {
        embedding_.reset();
        module_.reset();
    }

    Browser browser_;
    std::unique_ptr<PluginModule> module_;
    std::unique_ptr<Embedding> embedding_;
};

TEST_F(Load, LibraryWithoutReleaseFunctionFailsTheWindow) {
    ScratchFolder folder(L"no-release");
    std::wstring plugin = folder.Take(L"npMorvane.dll", L"npMorvane.dll");
    folder.Take(L"variants\\no-release\\kelvoraDll.dll", L"kelvoraDll.dll");
    EXPECT_EQ(EmbedFrom(plugin), NPERR_MODULE_LOAD_FAILED_ERROR);
    ExpectFailedWithoutTrace();
}

TEST_F(Load, LibraryWithoutGetFunctionFailsTheWindow) {
    ScratchFolder folder(L"no-get");
    std::wstring plugin = folder.Take(L"npMorvane.dll", L"npMorvane.dll");
    folder.Take(L"variants\\no-get\\kelvoraDll.dll", L"kelvoraDll.dll");
    EXPECT_EQ(EmbedFrom(plugin), NPERR_MODULE_LOAD_FAILED_ERROR);
    ExpectFailedWithoutTrace();
}

TEST_F(Load, LibraryOnlyInTheCurrentAndProgramFoldersIsNotLoaded) {
    ScratchFolder folder(L"alone");
    ScratchFolder current(L"current");
    std::wstring plugin = folder.Take(L"npMorvane.dll", L"npMorvane.dll");
    current.Take(L"kelvoraDll.dll", L"kelvoraDll.dll");
    ASSERT_TRUE(SetCurrentDirectoryW(current.Path().c_str()));
    EXPECT_EQ(EmbedFrom(plugin), NPERR_MODULE_LOAD_FAILED_ERROR);
    EXPECT_EQ(GetModuleHandleW(L"kelvoraDll.dll"), nullptr) << "a planted library was loaded";
    ExpectFailedWithoutTrace();
}

TEST_F(Load, LibraryBesideThePluginIsTheOneLoaded) {
    ScratchFolder folder(L"beside");
    ScratchFolder current(L"current-variant");
    std::wstring plugin = folder.Take(L"npMorvane.dll", L"npMorvane.dll");
    folder.Take(L"kelvoraDll.dll", L"kelvoraDll.dll");
    current.Take(L"variants\\no-get\\kelvoraDll.dll", L"kelvoraDll.dll");
    ASSERT_TRUE(SetCurrentDirectoryW(current.Path().c_str()));
    EXPECT_EQ(EmbedFrom(plugin), NPERR_NO_ERROR);
    HMODULE library = GetModuleHandleW(L"kelvoraDll.dll");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(Folder(LoadedPath(library)), Folder(plugin));
    EXPECT_EQ(embedding_->Destroy(), NPERR_NO_ERROR);
    const StandInCount liveComponents = StandInFunction(library, "KelvoraStandIn_LiveComponents");
    ASSERT_NE(liveComponents, nullptr);
    EXPECT_EQ(liveComponents(), 0);
    EXPECT_EQ(browser_.LiveBlocks(), 0u);
    EXPECT_EQ(browser_.Errors(), 0u);
}

// The component variant that imports kelvoraHelper.dll at load time, laid
// out for a case: the plug-in and the variant in one folder, the helper beside
// them or not, and a planted helper in the current folder.
class LoadWithHelper : public Load {
protected:
    LoadWithHelper() : folder_(L"with-helper"), current_(L"current-helper") {}

    std::wstring PluginBesideComponent() {
        std::wstring plugin = folder_.Take(L"npMorvane.dll", L"npMorvane.dll");
        folder_.Take(L"variants\\with-helper\\kelvoraDll.dll", L"kelvoraDll.dll");
        return plugin;
    }
    void HelperBesideComponent() {
        folder_.Take(L"variants\\with-helper\\kelvoraHelper.dll", L"kelvoraHelper.dll");
    }
    void PlantedHelperInCurrentFolder() {
        current_.Take(L"variants\\planted-helper\\kelvoraHelper.dll", L"kelvoraHelper.dll");
        ASSERT_TRUE(SetCurrentDirectoryW(current_.Path().c_str()));
    }

    static bool PlantedHelperRan() { return GetEnvironmentVariableA(KELVORA_PLANTED_HELPER_MARK, nullptr, 0) != 0; }

    // The embedding works with the component from the plug-in's folder and
    // the helper from beside it; it is destroyed again.
    void ExpectWorkingWithTheHelperBeside() {
        HMODULE library = GetModuleHandleW(L"kelvoraDll.dll");
        HMODULE helper = GetModuleHandleW(L"kelvoraHelper.dll");
        ASSERT_NE(library, nullptr);
        ASSERT_NE(helper, nullptr);
        EXPECT_EQ(Folder(LoadedPath(library)), folder_.Path());
        EXPECT_EQ(Folder(LoadedPath(helper)), folder_.Path());
        const StandInCount helperAnswer = StandInFunction(library, "KelvoraStandIn_HelperAnswer");
        const StandInCount liveComponents = StandInFunction(library, "KelvoraStandIn_LiveComponents");
        ASSERT_NE(helperAnswer, nullptr);
        ASSERT_NE(liveComponents, nullptr);
        EXPECT_EQ(helperAnswer(), KelvoraHelperGenuineAnswer);
        EXPECT_EQ(liveComponents(), 1);
        EXPECT_TRUE(embedding_->Script().Invoke("MoveAxes", {Int(3)}).answer) << "the component works";
        EXPECT_EQ(embedding_->Destroy(), NPERR_NO_ERROR);
        EXPECT_EQ(liveComponents(), 0);
        EXPECT_EQ(browser_.LiveBlocks(), 0u);
        EXPECT_EQ(browser_.Errors(), 0u);
    }

    ScratchFolder folder_;
    ScratchFolder current_;
};

TEST_F(LoadWithHelper, HelperBesideTheComponentIsLoadedWithIt) {
    std::wstring plugin = PluginBesideComponent();
    HelperBesideComponent();
    EXPECT_EQ(EmbedFrom(plugin), NPERR_NO_ERROR);
    ExpectWorkingWithTheHelperBeside();
}

TEST_F(LoadWithHelper, HelperOnlyInTheCurrentFolderIsNeverLoaded) {
    ASSERT_FALSE(PlantedHelperRan());
    std::wstring plugin = PluginBesideComponent();
    PlantedHelperInCurrentFolder();
    EXPECT_EQ(EmbedFrom(plugin), NPERR_MODULE_LOAD_FAILED_ERROR);
    EXPECT_EQ(GetModuleHandleW(L"kelvoraHelper.dll"), nullptr) << "the planted helper was loaded";
    EXPECT_FALSE(PlantedHelperRan()) << "the planted helper's code ran";
    EXPECT_EQ(GetModuleHandleW(L"kelvoraDll.dll"), nullptr);
    ExpectFailedWithoutTrace();

    // The helper put back beside the component: the next embedding loads it.
    HelperBesideComponent();
    embedding_.reset(new Embedding(*module_, browser_));
    ASSERT_EQ(embedding_->NewAnswer(), NPERR_NO_ERROR);
    EXPECT_EQ(embedding_->SetWindow(), NPERR_NO_ERROR);
    ExpectWorkingWithTheHelperBeside();
    EXPECT_FALSE(PlantedHelperRan());
}

}  // namespace
}  // namespace dlltests
