// npmorvane-bridge: brings the plug-in's page API to today's browsers. It
// loads npMorvane.dll as a browser does, on a window thread of its own, and
// serves pages of the allowed origins on 127.0.0.1:
//   npmorvane-bridge [--port=PORT] [--plugins=FOLDER] [--stand-in-control] [--help]
// The port is the Port setting's, else 47810; the plug-ins folder is the
// program's own, then the MozillaPlugins registration. --stand-in-control
// lets pages drive the stand-in component of the tests (a real component
// library has no such functions, and then it does nothing). Usage tells
// the rest.
#include "Log.h"
#include "OptionValue.h"
#include "OriginPolicy.h"
#include "PluginHost.h"
#include "PluginModule.h"
#include "Server.h"
#include "Settings.h"
#include "WideText.h"
#include "WindowThread.h"
#include "Texts.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bridge::WindowThread* running = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD) {
    if (running)
        running->Quit();
    return TRUE;
}

const char Usage[] =
    "usage: npmorvane-bridge [--port=PORT] [--plugins=FOLDER] [--stand-in-control]\n"
    "Brings the page API of npMorvane.dll to today's browsers: it loads the plug-in\n"
    "as a browser does and serves the pages of the allowed origins on 127.0.0.1,\n"
    "which load http://127.0.0.1:PORT/npmorvane.js and then use the plug-in as in\n"
    "an NPAPI browser. The origins are the AllowedOrigins setting's, under\n"
    "HKLM\\Software\\npMorvane\\Bridge and HKCU\\Software\\npMorvane\\Bridge; none by\n"
    "default. It writes its log on its standard output, and runs until it is ended.\n"
    "\n"
    "  --port=PORT         the port on 127.0.0.1, from 0 (any free one) to 65535;\n"
    "                      by default the Port setting's, else 47810\n"
    "  --plugins=FOLDER    where to look for the plug-in first, instead of the\n"
    "                      bridge's own folder; then Software\\MozillaPlugins\n"
    "  --stand-in-control  lets pages drive the project's stand-in component, for\n"
    "                      tests; with a real component library it does nothing\n"
    "  --help, -h          print this text\n"
    "\n"
    "Exit status: 0 it was ended; 1 the plug-in could not be started, or the port\n"
    "not listened on; 2 a usage error.\n";

// The text itself on the standard output, where the log goes.
void Print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// A usage error: what is wrong, then the usage.
int Refuse(const std::string& problem) {
    Print("npmorvane-bridge: " + problem + "\n" + Usage);
    return 2;
}

// A setting lowers a limit, never raises it: one at or above the bridge's
// own is left out. Each is logged, since a bridge with a lowered limit
// refuses what it would otherwise serve.
bool Lowers(const char* setting, uint32_t value, uint64_t limit, const char* what) {
    if (value == 0)
        return false;
    std::string limits = std::string(what) + " from " + std::to_string(limit);
    if (value >= limit) {
        bridge::Log(std::string(setting) + " " + std::to_string(value) + " would not lower " + limits + "; left out");
        return false;
    }
    bridge::Log(std::string(setting) + " lowers " + limits + " to " + std::to_string(value));
    return true;
}

int Serve(int argc, char** argv) {
    bridge::Settings settings = bridge::ReadSettings();
    std::wstring folder = host::PluginModule::BesideProgram(L"");
    bool standInControl = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i], value;
        if (argument == "--help" || argument == "-h") {
            Print(Usage);
            return 0;
        }
        if (host::OptionValue(argument, "--port", value)) {
            unsigned long port = std::strtoul(value.c_str(), nullptr, 10);
            if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos || port > 65535)
                return Refuse("--port takes a number from 0 to 65535, not " + value);
            settings.port = static_cast<uint16_t>(port);
        } else if (host::OptionValue(argument, "--plugins", value)) {
            folder = host::WideOf(value);
            if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/')
                folder += L'\\';
        } else if (argument == "--stand-in-control") {
            standInControl = true;
        } else {
            return Refuse("unknown option " + argument);
        }
    }
    for (const std::string& place : settings.readFrom)
        bridge::Log("read " + place);
    std::vector<std::string> refused;
    bridge::OriginPolicy policy(settings.allowedOrigins, refused);
    for (const std::string& entry : refused)
        bridge::Log("AllowedOrigins: " + entry + " is no origin (scheme://host[:port]); left out");
    bridge::Log("allowed origins: " + (policy.Allowed().empty() ? std::string("none") : host::Joined(policy.Allowed(), " ")));
    bridge::HostLimits hostLimits;
    bridge::ServerLimits serverLimits;
    if (Lowers("MaxPages", settings.maxPages, hostLimits.pages, "the pages"))
        hostLimits.pages = settings.maxPages;
    if (Lowers("MaxRequestsPerSecond", settings.maxRequestsPerSecond,
               static_cast<uint64_t>(hostLimits.requestsPerSecond), "a page's requests a second")) {
        // The burst keeps its proportion to the rate.
        hostLimits.requestBurst *= settings.maxRequestsPerSecond / hostLimits.requestsPerSecond;
        hostLimits.requestsPerSecond = settings.maxRequestsPerSecond;
    }
    if (Lowers("MaxRequestSeconds", settings.maxRequestSeconds, serverLimits.idle.count(),
               "the seconds a connection has for its next request"))
        serverLimits.idle = std::chrono::seconds(settings.maxRequestSeconds);

    bridge::WindowThread thread;
    bridge::PluginHost pluginHost(folder, standInControl, hostLimits);
    if (!pluginHost.Start())
        return 1;
    bridge::Server server(policy, thread, pluginHost, serverLimits);
    std::string problem;
    if (!server.Start(settings.port, 2, problem)) {
        bridge::Log("cannot listen on 127.0.0.1:" + std::to_string(settings.port) + ": " + problem);
        pluginHost.Stop();
        return 1;
    }
    bridge::Log("listening on http://127.0.0.1:" + std::to_string(server.Port()) + bridge::ScriptPath);
    running = &thread;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    thread.Run();
    running = nullptr;
    server.Stop();
    pluginHost.Stop();
    bridge::Log("stopped");
    return 0;
}

// The bridge is a Windows program, so that the start at each logon opens no
// console window; started from a console with nothing redirected, it writes
// its log lines there.
void LogToParentConsole() {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if ((out == nullptr || out == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS))
        std::freopen("CONOUT$", "w", stdout);
}

}  // namespace

int main(int argc, char** argv) {
    LogToParentConsole();
    try {
        return Serve(argc, argv);
    } catch (const std::exception& error) {
        bridge::Log(std::string("stopped on an error: ") + error.what());
        return 1;
    }
}
