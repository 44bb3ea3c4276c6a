// npmorvane-bridge: brings the plug-in's page API to today's browsers. It
// loads npMorvane.dll as a browser does, on a window thread of its own, and
// serves pages of the allowed origins on 127.0.0.1:
//   npmorvane-bridge [--port=PORT] [--plugins=FOLDER] [--stand-in-control]
// The port is the Port setting's, else 47810; the plug-ins folder is the
// program's own, then the MozillaPlugins registration. --stand-in-control
// lets pages drive the stand-in component of the tests (a real component
// library has no such functions, and then it does nothing).
#include "Log.h"
#include "OptionValue.h"
#include "OriginPolicy.h"
#include "PluginHost.h"
#include "PluginModule.h"
#include "Server.h"
#include "Settings.h"
#include "WideText.h"
#include "WindowThread.h"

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

std::string Joined(const std::vector<std::string>& items) {
    std::string list;
    for (const std::string& item : items)
        list += (list.empty() ? "" : " ") + item;
    return list.empty() ? "none" : list;
}

int Serve(int argc, char** argv) {
    bridge::Settings settings = bridge::ReadSettings();
    std::wstring folder = host::PluginModule::BesideProgram(L"");
    bool standInControl = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i], value;
        if (host::OptionValue(argument, "--port", value)) {
            char* end = nullptr;
            unsigned long port = std::strtoul(value.c_str(), &end, 10);
            if (value.empty() || *end || port > 65535) {
                bridge::Log("--port takes a number from 0 to 65535, not " + value);
                return 2;
            }
            settings.port = static_cast<uint16_t>(port);
        } else if (host::OptionValue(argument, "--plugins", value)) {
            folder = host::WideOf(value);
            if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/')
                folder += L'\\';
        } else if (argument == "--stand-in-control") {
            standInControl = true;
        } else {
            bridge::Log("unknown argument " + argument +
                        "; usage: npmorvane-bridge [--port=PORT] [--plugins=FOLDER] [--stand-in-control]");
            return 2;
        }
    }
    for (const std::string& place : settings.readFrom)
        bridge::Log("read " + place);
    std::vector<std::string> refused;
    bridge::OriginPolicy policy(settings.allowedOrigins, refused);
    for (const std::string& entry : refused)
        bridge::Log("AllowedOrigins: " + entry + " is no origin (scheme://host[:port]); left out");
    bridge::Log("allowed origins: " + Joined(policy.Allowed()));

    bridge::WindowThread thread;
    bridge::PluginHost pluginHost(folder, standInControl);
    if (!pluginHost.Start())
        return 1;
    bridge::Server server(policy, thread, pluginHost);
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
