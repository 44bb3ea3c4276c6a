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

#include <cstdio>
#include <string>
#include <vector>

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
        host::PageOutput output(parsed.options.tap);
        return host::PageSession(parsed.options, output).Run();
    } catch (...) {
        host::WriteOut(stderr, "host: CRASH: stopped on an unexpected error\n");
        return host::RunCrashed;
    }
}
