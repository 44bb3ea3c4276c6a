// npmorvane-host: runs a page's script against the plug-in, with no browser.
//   npmorvane-host [OPTIONS] PAGE.js [more.js ...]     (--help lists the options)
//   npmorvane-host [OPTIONS] --document=PAGE.json      an HTML page's document
#include "CommandLine.h"
#include "CrashReport.h"
#include "PageSession.h"
#include "PluginModule.h"
#include "RunStatus.h"

#include <fcntl.h>
#include <io.h>

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The plug-in's log for one run: a file of the run's own, named to the
// plug-in through the environment before it is loaded.
class RunLog {
public:
    RunLog() {
        char folder[MAX_PATH];
        DWORD length = GetTempPathA(MAX_PATH, folder);
        path_ = std::string(folder, length) + "npmorvane-host-" + std::to_string(GetCurrentProcessId()) + ".log";
        DeleteFileA(path_.c_str());
        SetEnvironmentVariableA("NPMORVANE_LOG", path_.c_str());
    }
    ~RunLog() { DeleteFileA(path_.c_str()); }
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    // Each line as "log: LINE", a TAP comment with --tap.
    void Print(bool tap) const {
        std::ifstream file(path_, std::ios::binary);
        for (std::string line; std::getline(file, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            host::WriteOut(stdout, (tap ? "# log: " : "log: ") + line + "\n");
        }
    }

private:
    std::string path_;
};

}  // namespace

int main(int argc, char** argv) {
    host::InstallCrashReport();
    // Lines end in LF, as tools on every system read them.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    host::ParsedCommandLine parsed = host::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                                                            host::PluginModule::BesideProgram(L""));
    switch (parsed.answer) {
    case host::CommandLineAnswer::Help:
        host::WriteOut(stdout, host::UsageText());
        return host::RunPassed;
    case host::CommandLineAnswer::Refused:
        host::WriteOut(stderr, "npmorvane-host: " + parsed.refusal + "\n" + host::UsageLine());
        return host::RunNotStarted;
    case host::CommandLineAnswer::Run:
        break;
    }
    try {
        std::unique_ptr<RunLog> log(parsed.options.log ? new RunLog() : nullptr);
        host::PageOutput output(parsed.options.tap);
        const int status = host::PageSession(parsed.options, output).Run();
        if (log)
            log->Print(parsed.options.tap);
        return status;
    } catch (...) {
        host::WriteOut(stderr, "host: CRASH: stopped on an unexpected error\n");
        return host::RunCrashed;
    }
}
