// A folder of its own under the temporary folder, for a test that lays out
// copies of the built files as a case needs them.
#ifndef MORVANE_DLL_TESTS_SCRATCH_FOLDER_H
#define MORVANE_DLL_TESTS_SCRATCH_FOLDER_H

#include "PluginModule.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace dlltests {

// Emptied again at the end as far as the loaded DLLs allow.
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
        EXPECT_TRUE(CopyFileW(host::PluginModule::BesideProgram(fromBin).c_str(), copy.c_str(), FALSE)) << "copying";
        files_.push_back(copy);
        return copy;
    }
    // A file the case makes in the folder, removed with it.
    std::wstring File(const wchar_t* name) {
        files_.push_back(path_ + L"\\" + name);
        return files_.back();
    }
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
    std::vector<std::wstring> files_;
};

}  // namespace dlltests

#endif
