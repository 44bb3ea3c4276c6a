// The diagnostic log, turned on as an administrator turns it on: by the
// environment or by either registry hive. The setting is read once, when the
// plug-in is first initialised in a process, so each case runs in a process
// of its own (ctest runs one per case).
#include "Browser.h"
#include "Embedding.h"
#include "KelvoraStandIn.h"
#include "PageFunction.h"
#include "PluginModule.h"
#include "ScratchFolder.h"
#include "Variants.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace dlltests {
namespace {

using namespace host;

// These are the same values as in PluginFixture.h, which these tests do not include, so a change
// to one has to be made in both.
const UINT WM_OPENNETPLAYBYTIME = WM_USER + 100;
const UINT WM_BACKUPBEGINTIMECHANGED = WM_USER + 101;

// Each wide character is cut down to one char, so the text stays the same only for plain ASCII;
// paths passed through here must keep to that.
std::string Narrow(const std::wstring& wide) { return std::string(wide.begin(), wide.end()); }

// Read as binary, so that "\r\n" arrives unchanged for Lines to split on. A file that cannot be
// opened gives an empty string, which the callers see as a log with no lines.
std::string Contents(const std::wstring& path) {
    std::ifstream file(Narrow(path), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The lines of a log file without their time and ids, which every line
// must begin with.
std::vector<std::string> Lines(const std::wstring& path) {
    // The pattern ends with the space after the bracket, so the suffix taken below starts at the
    // message itself.
    static const std::regex stamp("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\[process \\d+, thread \\d+\\] ");
    std::vector<std::string> lines;
    std::string text = Contents(path);
    // Only text closed by "\r\n" counts as a line, so an unfinished tail is left out. With
    // "ab\r\ncd\r\n" the pieces start at 0 and 4; the search from 8 finds nothing and ends the
    // loop.
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        std::string line = text.substr(start, end - start);
        std::smatch found;
        // This is EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(std::regex_search(line, found, stamp)) << "a line without its stamp: " << line;
        lines.push_back(found.suffix());
    }
    return lines;
}

// Each expected pattern matches the line at its place, and there are no
// further lines.
void ExpectLines(const std::vector<std::string>& lines, const std::vector<std::string>& patterns) {
    // The loop runs over the patterns, so a log that is too short reports each absent line by
    // number. Lines beyond the last pattern show up only in the size check at the end.
    for (size_t i = 0; i < patterns.size(); ++i) {
        if (i >= lines.size()) {
            ADD_FAILURE() << "missing line " << i + 1 << ": " << patterns[i];
            continue;
        }
        // regex_match must cover the whole line, so a pattern needs ".*" wherever text may vary,
        // and literal dots, brackets and bars need escaping.
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(patterns[i]))) << "line " << i + 1 << ": " << lines[i]
                                                                         << "\n  expected: " << patterns[i];
    }
    EXPECT_EQ(lines.size(), patterns.size());
}

// The order of the members matters: browser comes before module and so outlives the plug-in that
// was given its functions, and folder must exist before logFile asks it for a path.
class Log : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GetModuleHandleW(L"npMorvane.dll"), nullptr) << "run each case in a process of its own";
        KelvoraStandIn_Reset();
    }

    // Loads and initialises the plug-in, from bin/ unless a path is given.
    void Start(const std::wstring& path = PluginModule::BesideProgram(L"npMorvane.dll")) {
        // A case has to set the environment or the registry before it calls this, because a later
        // change is not read any more.
        module.reset(new PluginModule(path));
        ASSERT_TRUE(module->IsLoaded());
        ASSERT_EQ(module->Start(browser.Functions()), NPERR_NO_ERROR);
    }

    Browser browser;
    std::unique_ptr<PluginModule> module;
    ScratchFolder folder{L"log"};
    // File only notes the name for removal and creates nothing, so a log found here was written by
    // the plug-in or by the case itself.
    std::wstring logFile = folder.File(L"npMorvane.log");
};

// The steps and the expected lines run in the same order, so a step added here needs its line at
// the matching place in the list.
TEST_F(Log, EnvironmentTurnsItOnAndEachLineSaysWhat) {
    // The ";calls" ending asks for the calls that succeed as well; the next case leaves it out and
    // gets only the refused ones.
    SetEnvironmentVariableA("NPMORVANE_LOG", (Narrow(logFile) + ";calls").c_str());
    Start();
    {
        // The second value is 100 characters long to show the shortening: the log is expected to
        // hold 80 of them and then three dots.
        Embedding embedded(*module, browser, {{"id", "timeline", true}, {"width", std::string(100, 'w'), true}}, 480,
                           120);
        ASSERT_EQ(embedded.SetWindow(), NPERR_NO_ERROR);
        ScriptObject& plugin = embedded.Script();
        plugin.Invoke("MoveAxes", {String("5")});
        plugin.Invoke("MoveAxes", {});
        plugin.Invoke("SetSelectionByTime", {Int(1), Int(1), Int(2)});
        plugin.Invoke("AddEventListener", {String("OnOpenNetPlayByTime"), Null()});
        // One allocation fails, and SetUI uses that failure up, so the MoveAxes call after it
        // succeeds again.
        browser.FailNextMemAllocs(1);
        plugin.Invoke("SetUI", {String("<ui/>")});
        plugin.Invoke("MoveAxes", {Int(3)});
        // No callback has been registered for this message. The two message parameters become the
        // payload, here "7|-3".
        SendMessageA(embedded.Window().Handle(), WM_BACKUPBEGINTIMECHANGED, 7, -3);
        PageFunction failing(browser);
        failing.Throws();
        // The earlier registration with null was refused, so this function is the one that the
        // next message calls, and its failure gets a line of its own.
        plugin.Invoke("AddEventListener", {String("OnOpenNetPlayByTime"), failing.AsArgument()});
        SendMessageA(embedded.Window().Handle(), WM_OPENNETPLAYBYTIME, 3725, -1);

        Embedding early(*module, browser, {}, 300, 150);
        early.Script().Invoke("MoveAxes", {Int(3)});
        KelvoraStandIn_SetModuleAvailable(0);
        EXPECT_EQ(early.SetWindow(), NPERR_MODULE_LOAD_FAILED_ERROR);
    }
    // The shutdown comes after the block, so the embeddings are destroyed first and "NPP_Destroy"
    // precedes "NP_Shutdown". Only embedding 1 has such a line, since the second failed in
    // SetWindow.
    module->Shutdown();
    ExpectLines(Lines(logFile),
                {
                    "NP_Initialize: npMorvane 1\\.0\\.0\\.1 at .*\\\\npMorvane\\.dll; the browser's table: version 0\\.27, "
                    "\\d+ bytes; answered NPERR_NO_ERROR",
                    "embedding 1: NPP_New: type \"application/grid-plugin-version-1\\.0\\.0\\.1\", 2 attributes: "
                    "\"id\"=\"timeline\", \"width\"=\"w{80}\"\\.\\.\\.",
                    "embedding 1: loading the component library .*\\\\kelvoraDll\\.dll with LOAD_.*: loaded",
                    "embedding 1: NPP_SetWindow: window 0x[0-9A-F]{8}, 480 by 120; the component is running on it",
                    "embedding 1: MoveAxes: argument 1 is a String, a number is expected",
                    "embedding 1: MoveAxes: argument 1 is missing \\(0 were given\\), a number is expected",
                    "embedding 1: SetSelectionByTime: argument 2 is an Int32, a boolean is expected",
                    "embedding 1: AddEventListener: argument 2 is null, an object is expected",
                    "embedding 1: SetUI: a text could not be copied: the browser gave no memory for it",
                    "embedding 1: MoveAxes\\(Int32 3\\) succeeded",
                    "embedding 1: component message BackUpBeginTimeChanged, payload \"7\\|-3\": the page registered no "
                    "callback for it",
                    "embedding 1: AddEventListener\\(String \"OnOpenNetPlayByTime\", Object\\) succeeded",
                    "embedding 1: component message OnOpenNetPlayByTime, payload \"3725\\|-1\": calling the page's "
                    "callback",
                    "embedding 1: the page's callback for OnOpenNetPlayByTime failed \\(NPN_InvokeDefault answered "
                    "false\\)",
                    "embedding 2: NPP_New: type \"application/grid-plugin-version-1\\.0\\.0\\.1\", 0 attributes",
                    "embedding 2: MoveAxes: the plug-in has no window yet \\(the page called before NPP_SetWindow\\)",
                    "embedding 2: GetKelvoraModule answered null",
                    "embedding 2: NPP_SetWindow: window 0x[0-9A-F]{8}, 300 by 150; no component \\(see the lines "
                    "above\\): the embedding fails",
                    "embedding 1: NPP_Destroy",
                    "NP_Shutdown",
                });
}

TEST_F(Log, WithoutCallsInTheSettingTheCallsThatSucceedAreLeftOut) {
    SetEnvironmentVariableA("NPMORVANE_LOG", Narrow(logFile).c_str());
    Start();
    {
        Embedding embedded(*module, browser, {}, 480, 120);
        ASSERT_EQ(embedded.SetWindow(), NPERR_NO_ERROR);
        embedded.Script().Invoke("MoveAxes", {Int(3)});
        embedded.Script().Invoke("MoveAxes", {Bool(true)});
    }
    std::vector<std::string> lines = Lines(logFile);
    // The six are initialise, new, library load, window, the refused call and destroy. A logged
    // MoveAxes(3) would make seven and take index 4 from the refusal.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], "embedding 1: MoveAxes: argument 1 is a Bool, a number is expected");
}

TEST_F(Log, FailedComponentLoadNamesThePathAndWindowsError) {
    SetEnvironmentVariableA("NPMORVANE_LOG", Narrow(logFile).c_str());
    ScratchFolder alone(L"alone");
    Start(alone.Take(L"npMorvane.dll", L"npMorvane.dll"));
    Embedding embedded(*module, browser, {}, 480, 120);
    EXPECT_EQ(embedded.SetWindow(), NPERR_MODULE_LOAD_FAILED_ERROR);
    std::vector<std::string> lines = Lines(logFile);
    // Initialise, new, the failed load and the failed window make four, so the load is at index 2.
    // Windows error 126 means that the module was not found.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(std::regex_match(lines[2], std::regex("embedding 1: loading the component library .*alone\\\\kelvoraDll\\.dll "
                                                      "with LOAD_.*: failed, Windows error 126 \\(.+\\)")))
        << lines[2];
}

// Each hive by itself, as an administrator or Group Policy sets it.
struct HiveCase {
    const char* name;
    HKEY hive;
    DWORD type;
};

class LogByRegistry : public Log, public ::testing::WithParamInterface<HiveCase> {
protected:
    // Runs after a failed case too, so the key does not turn the log on for later processes. The
    // whole key goes, with whatever values it holds.
    void TearDown() override {
        RegDeleteKeyA(GetParam().hive, "Software\\npMorvane");
        Log::TearDown();
    }
};

TEST_P(LogByRegistry, LogFileValueTurnsItOn) {
    // Null removes the variable, so the log can come only from the registry.
    SetEnvironmentVariableA("NPMORVANE_LOG", nullptr);
    // An expandable value names the folder through the environment.
    SetEnvironmentVariableA("NPMORVANE_TEST_FOLDER", Narrow(folder.Path()).c_str());
    // The expandable value is stored with its percent signs, so the log reaches the folder only if
    // the plug-in expands it.
    const std::string value =
        GetParam().type == REG_EXPAND_SZ ? "%NPMORVANE_TEST_FOLDER%\\npMorvane.log" : Narrow(logFile);
    HKEY key;
    // Writing under the local machine hive normally needs administrator rights; without them the
    // case stops here.
    ASSERT_EQ(RegCreateKeyExA(GetParam().hive, "Software\\npMorvane", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    // The size of a registry string includes its closing zero, hence the added one.
    RegSetValueExA(key, "LogFile", 0, GetParam().type, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
    Start();
    std::vector<std::string> lines = Lines(logFile);
    // No embedding is made, so initialising leaves the only line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find("NP_Initialize: npMorvane"), 0u) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Hives, LogByRegistry,
                         ::testing::Values(HiveCase{"CurrentUser", HKEY_CURRENT_USER, REG_EXPAND_SZ},
                                           HiveCase{"LocalMachine", HKEY_LOCAL_MACHINE, REG_SZ}),
                         [](const ::testing::TestParamInfo<HiveCase>& info) { return info.param.name; });

// A setting that names nothing the plug-in can open means no log and
// nothing else changes.
struct UnusableCase {
    const char* name;
    // A function and not a fixed text, because the scratch folder's path is known only when the
    // case runs.
    std::string (*path)(const std::wstring& folder);
};

class LogToUnusablePath : public Log, public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(LogToUnusablePath, LeavesThePluginWorking) {
    const std::string path = GetParam().path(folder.Path());
    SetEnvironmentVariableA("NPMORVANE_LOG", path.c_str());
    Start();
    Embedding embedded(*module, browser, {}, 480, 120);
    ASSERT_EQ(embedded.SetWindow(), NPERR_NO_ERROR);
    EXPECT_TRUE(embedded.Script().Invoke("ShowSecAxes", {Bool(true)}).answer);
    // Nothing may appear under the usual log name either, as none of the settings points there.
    EXPECT_EQ(GetFileAttributesA(Narrow(logFile).c_str()), INVALID_FILE_ATTRIBUTES);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, LogToUnusablePath,
    ::testing::Values(UnusableCase{"Folder", [](const std::wstring& folder) { return Narrow(folder); }},
                      UnusableCase{"MissingFolder",
                                   [](const std::wstring& folder) { return Narrow(folder) + "\\no\\such\\x.log"; }},
                      UnusableCase{"TooLong",
                                   [](const std::wstring& folder) {
                                       // The name alone has 304 characters, more than the 255 that
                                       // Windows file systems allow for one part of a path.
                                       return Narrow(folder) + "\\" + std::string(300, 'n') + ".log";
                                   }}),
    [](const ::testing::TestParamInfo<UnusableCase>& info) { return info.param.name; });

constexpr int kWriterCalls = 400;

// Run by the next case in two processes at once: one refused call after
// another, each a line of its own.
TEST_F(Log, DISABLED_WriterOfManyLines) {
    // The log setting is inherited from the process that started this one; the fixture's own
    // logFile stays unused here.
    Start();
    Embedding embedded(*module, browser, {}, 480, 120);
    ASSERT_EQ(embedded.SetWindow(), NPERR_NO_ERROR);
    for (int i = 0; i < kWriterCalls; ++i)
        embedded.Script().Invoke("MoveAxes", {});
}

TEST_F(Log, TwoProcessesWritingOneFileLoseNoLine) {
    SetEnvironmentVariableA("NPMORVANE_LOG", Narrow(logFile).c_str());
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    // The quotes keep a program path with spaces in one piece, and the second flag is needed
    // because the DISABLED_ prefix keeps the writer out of ordinary runs.
    std::wstring command = std::wstring(L"\"") + program +
                           L"\" --gtest_filter=Log.DISABLED_WriterOfManyLines --gtest_also_run_disabled_tests";
    PROCESS_INFORMATION writers[2];
    for (PROCESS_INFORMATION& writer : writers) {
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        // CreateProcessW may write into the command line, so it gets the string's own buffer. The
        // null environment passes on NPMORVANE_LOG, which must therefore be set before this.
        ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                   &writer));
    }
    // Waiting starts only after both are launched, so that their writing can overlap.
    for (PROCESS_INFORMATION& writer : writers) {
        EXPECT_EQ(WaitForSingleObject(writer.hProcess, 60000), WAIT_OBJECT_0);
        // Starts as a failure, so an exit code that cannot be read does not pass for success.
        DWORD status = 1;
        GetExitCodeProcess(writer.hProcess, &status);
        EXPECT_EQ(status, 0u);
        CloseHandle(writer.hThread);
        CloseHandle(writer.hProcess);
    }
    int refused = 0;
    for (const std::string& line : Lines(logFile))
        refused += line == "embedding 1: MoveAxes: argument 1 is missing (0 were given), a number is expected";
    // Two writers with 400 calls each give 800 lines. Both count as "embedding 1", since each
    // process numbers its own, and Lines also checks every stamp, so a torn line shows.
    EXPECT_EQ(refused, 2 * kWriterCalls);
}

TEST_F(Log, FileThatReachesAMegabyteIsRenamedAndStartedAgain) {
    const std::string filler(1024 * 1024, 'x');
    // The temporary stream closes at the end of the statement, so all 1,048,576 bytes are in the
    // file before the plug-in starts.
    std::ofstream(Narrow(logFile), std::ios::binary) << filler;
    const std::wstring old = folder.File(L"npMorvane.log.old");
    // An older renamed log is already there, so the case also shows that the renaming replaces it.
    std::ofstream(Narrow(old), std::ios::binary) << "an earlier one";
    SetEnvironmentVariableA("NPMORVANE_LOG", Narrow(logFile).c_str());
    Start();
    EXPECT_EQ(Contents(old), filler);
    std::vector<std::string> lines = Lines(logFile);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find("NP_Initialize:"), 0u);
}

}  // namespace
}  // namespace dlltests
