// npmorvane-host: runs a page's script against the plug-in, with no browser.
//   npmorvane-host [--numbers=double] [--plugins=FOLDER] PAGE.js [more.js ...]
#include "PageSession.h"
#include "PluginModule.h"
#include "WideText.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: npmorvane-host [--numbers=double] [--plugins=FOLDER] PAGE.js [more.js ...]\n"
                 "  --numbers=double  pass every number to the plug-in as a Double, as some browsers do;\n"
                 "                    by default an integral number that fits 32 bits is an Int32\n"
                 "  --plugins=FOLDER  the plug-ins folder to search (default: this program's folder);\n"
                 "                    plug-ins registered under Software\\MozillaPlugins are found as well\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    host::PageOptions options;
    options.pluginsFolder = host::PluginModule::BesideProgram(L"");
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--numbers=double")
            options.numbers = host::NumberMode::AlwaysDouble;
        else if (argument.compare(0, 10, "--plugins=") == 0 && argument.size() > 10)
            options.pluginsFolder = host::WideOf(argument.substr(10));
        else if (argument.compare(0, 2, "--") == 0)
            return Usage();
        else
            options.pages.push_back(argument);
    }
    if (options.pages.empty())
        return Usage();
    try {
        return host::PageSession(options).Run();
    } catch (...) {
        std::fprintf(stderr, "host: stopped on an unexpected error\n");
        return 2;
    }
}
