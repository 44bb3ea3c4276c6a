// npmorvane-host: the project's own browser host on the command line.
//   npmorvane-host demo [plug-in path]   one embedding, driven as a page would
#include "Demo.h"
#include "PluginModule.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "demo") == 0) {
        std::wstring plugin = argc >= 3 ? std::wstring(argv[2], argv[2] + std::strlen(argv[2]))
                                        : host::PluginModule::BesideProgram(L"npMorvane.dll");
        return host::RunDemo(plugin);
    }
    std::fprintf(stderr, "usage: npmorvane-host demo [path of npMorvane.dll]\n");
    return 2;
}
