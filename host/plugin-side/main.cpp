// npmorvane-plugin: the plug-in side of the page host, started by the page
// side (host/page-side/), never by hand:
//   npmorvane-plugin --from=FIFO --to=FIFO [--plugins=FOLDER] [--trace] [--tap] [--log] [--timeout=SECONDS]
// It finds and loads the plug-in, serves the page side over the two FIFOs
// and ends when the page side closes them.
#include "Channel.h"
#include "CrashReport.h"
#include "OptionValue.h"
#include "PluginModule.h"
#include "PluginSide.h"
#include "RunStatus.h"
#include "SideOutput.h"
#include "TimeLimit.h"
#include "WideText.h"

#include <fcntl.h>
#include <io.h>

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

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
    std::string from, to, folder, seconds;
    host::PluginSideOptions options;
    options.pluginsFolder = host::PluginModule::BesideProgram(L"");
    bool tap = false, log = false;
    unsigned timeout = 30;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (host::OptionValue(argument, "--from", from) || host::OptionValue(argument, "--to", to))
            continue;
        if (host::OptionValue(argument, "--plugins", folder))
            options.pluginsFolder = host::WideOf(folder);
        else if (host::OptionValue(argument, "--timeout", seconds))
            timeout = static_cast<unsigned>(std::strtoul(seconds.c_str(), nullptr, 10));
        else if (argument == "--trace")
            options.trace = true;
        else if (argument == "--tap")
            tap = true;
        else if (argument == "--log")
            log = true;
        else {
            host::WriteOut(stderr, "npmorvane-plugin: unknown argument " + argument + "\n");
            return host::RunNotStarted;
        }
    }
    host::Channel channel(from, to);
    if (!channel.IsOpen()) {
        host::WriteOut(stderr, "npmorvane-plugin: cannot open the page side's pipes " + from + " and " + to + "\n");
        return host::RunNotStarted;
    }
    try {
        std::unique_ptr<RunLog> runLog(log ? new RunLog() : nullptr);
        host::SideOutput output(tap, channel.PageHandle());
        // The page side keeps the time limit of the page's script; this one
        // ends a run stuck inside the plug-in or the component.
        host::TimeLimit limit(timeout);
        limit.StartWatchdog();
        bool started = host::PluginSide(options, output, channel).Run();
        // The log's lines follow everything the run printed: the page side
        // closes the pipes once it has printed its last line.
        channel.WaitUntilClosed();
        if (runLog)
            runLog->Print(tap);
        return started ? host::RunPassed : host::RunNotStarted;
    } catch (...) {
        host::WriteOut(stderr, "host: CRASH: stopped on an unexpected error\n");
        return host::RunCrashed;
    }
}
