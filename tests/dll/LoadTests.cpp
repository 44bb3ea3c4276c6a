// Where the plug-in finds its component library: only beside itself, never
// through the DLL search path. Each case runs in a process of its own (ctest
// runs one per case) that has not loaded any kelvoraDll.dll yet, with the
// plug-in copied into a fresh folder laid out for the case. The program's own
// folder, bin/, always holds the stand-in, so a search-path load would find it.
#include "Browser.h"
#include "Embedding.h"
#include "PluginModule.h"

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

// A folder of its own under the temporary folder, emptied again at the end
// as far as the loaded DLLs allow.
class ScratchFolder {
public:
    explicit ScratchFolder(const wchar_t* name) {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        path_ = std::wstring(temp) + L"npmorvane-" + std::to_wstring(GetCurrentProcessId()) + L"-" + name;
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~ScratchFolder() {
        for (const std::wstring& file : files_)
            DeleteFileW(file.c_str());
        RemoveDirectoryW(path_.c_str());
    }
    // Copies a file from bin/ into the folder under the name kelvoraDll.dll
    // or its own name; answers the copy's path.
    std::wstring Take(const wchar_t* fromBin, const wchar_t* asName) {
        std::wstring copy = path_ + L"\\" + asName;
        EXPECT_TRUE(CopyFileW(PluginModule::BesideProgram(fromBin).c_str(), copy.c_str(), FALSE)) << "copying";
        files_.push_back(copy);
        return copy;
    }
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
    std::vector<std::wstring> files_;
};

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
    auto liveComponents = reinterpret_cast<int (*)()>(
        reinterpret_cast<void*>(GetProcAddress(library, "KelvoraStandIn_LiveComponents")));
    ASSERT_NE(liveComponents, nullptr);
    EXPECT_EQ(liveComponents(), 0);
    EXPECT_EQ(browser_.LiveBlocks(), 0u);
    EXPECT_EQ(browser_.Errors(), 0u);
}

}  // namespace
}  // namespace dlltests
