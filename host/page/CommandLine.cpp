/*
 * Turns the arguments into options to run with, a request for help, or a refusal with its reason.
 * Each option is looked up in one table, whose entry says whether it needs a value and which
 * function checks and stores it. The help text comes from the same table, so a new option needs an
 * entry there and its function. Page files mixed with a document, and files that cannot be read,
 * are looked for after the whole line has been parsed.
 */
#include "CommandLine.h"

#include "WideText.h"

#include <cstdlib>
#include <fstream>

namespace host {

namespace {

// How both usage texts begin.
const char Usage[] = "usage: npmorvane-host [OPTIONS] PAGE.js [more.js ...]";

// Each option either takes no value or takes one after '='; `apply` answers
// an empty text when the value is good, else what is wrong with it.
struct Option {
    // Includes the dashes, as it is compared whole with the text before '='.
    const char* name;
    const char* value;  // how the usage text shows the value; null for none
    // Line breaks are placed by hand; UsageText indents the lines after the first.
    const char* help;
    std::string (*apply)(const std::string& value, PageOptions& options);
};

std::string Numbers(const std::string& value, PageOptions& options) {
    if (value != "double")
        return "--numbers takes only the value double";
    options.numbers = NumberMode::AlwaysDouble;
    return {};
}

std::string Plugins(const std::string& value, PageOptions& options) {
    // An empty value is accepted and replaces the default folder with an empty one.
    options.pluginsFolder = WideOf(value);
    return {};
}

std::string Timeout(const std::string& value, PageOptions& options) {
    char* end = nullptr;
    // strtoul alone would skip leading blanks and accept a sign, so the first character must be a
    // digit. "-5" therefore becomes 0 without a conversion, and `end` stays null.
    unsigned long seconds = value.empty() || value[0] < '0' || value[0] > '9' ? 0 : std::strtoul(value.c_str(), &end, 10);
    // The test for 0 must come first, since `end` may be null then. "30s" converts to 30 but stops
    // at 's' and is refused; a number too large for the type becomes its highest value and fails
    // the upper limit.
    if (seconds == 0 || *end != '\0' || seconds > 86400)
        return "--timeout takes a whole number of seconds from 1 to 86400, not '" + value + "'";
    options.timeoutSeconds = static_cast<unsigned>(seconds);
    return {};
}

std::string Document(const std::string& value, PageOptions& options) {
    // Only a value that is not empty counts as given. After --document= alone the run is refused
    // later for having no page file.
    if (!options.document.empty())
        return "one run is one HTML page: --document=" + options.document + " and --document=" + value;
    options.document = value;
    return {};
}

std::string Tap(const std::string&, PageOptions& options) {
    options.tap = true;
    return {};
}

std::string Trace(const std::string&, PageOptions& options) {
    options.trace = true;
    return {};
}

std::string Log(const std::string&, PageOptions& options) {
    options.log = true;
    return {};
}

const Option Options[] = {
    {"--numbers", "double",
     "pass every number to the plug-in as a Double, as some\n"
     "browsers do; by default an integral number that fits\n"
     "32 bits is an Int32",
     Numbers},
    {"--plugins", "FOLDER",
     "the plug-ins folder to search (default: this program's\n"
     "folder); the plug-ins registered under\n"
     "Software\\MozillaPlugins are found as well, and with\n"
     "no FOLDER (--plugins=) only they are",
     Plugins},
    {"--timeout", "SECONDS",
     "the time limit of the whole run (default 30); past it\n"
     "the run ends with status 3, naming the page's line",
     Timeout},
    {"--document", "FILE",
     "run the HTML page whose document script/html-document\n"
     "wrote (script/page does this for PAGE.html), instead\n"
     "of page files",
     Document},
    {"--tap", nullptr, "print the results as TAP (Test Anything Protocol)", Tap},
    {"--trace", nullptr,
     "print every call between the host and the plug-in,\n"
     "with each value's NPVariant type, and the component's\n"
     "messages",
     Trace},
    {"--log", nullptr,
     "turn the plug-in's diagnostic log on for the run\n"
     "(NPMORVANE_LOG) and print its lines after the run's",
     Log},
};

bool Readable(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return file.good();
}

// Starts from a fresh result, so the options parsed so far are dropped.
ParsedCommandLine Refused(std::string why) {
    ParsedCommandLine parsed;
    parsed.answer = CommandLineAnswer::Refused;
    parsed.refusal = std::move(why);
    return parsed;
}

}  // namespace

// Expects the arguments without the program's name, which would be taken for a page file. They are
// handled from left to right and the first problem wins, so --help hides mistakes after it but not
// those before it.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments, std::wstring defaultPlugins) {
    ParsedCommandLine parsed;
    parsed.options.pluginsFolder = std::move(defaultPlugins);
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            parsed.answer = CommandLineAnswer::Help;
            return parsed;
        }
        // An empty argument counts as a page file and is left to the check for readable files; a
        // lone "-" goes on as an option and is unknown.
        if (argument.empty() || argument[0] != '-') {
            parsed.options.pages.push_back(argument);
            continue;
        }
        size_t equals = argument.find('=');
        // Without '=' this takes the whole argument. For "--timeout=30", `equals` is 9, the name
        // is the first nine characters and the value starts at 10.
        std::string name = argument.substr(0, equals);
        const Option* option = nullptr;
        for (const Option& known : Options)
            if (name == known.name)
                option = &known;
        if (!option)
            return Refused("unknown option " + argument);
        // The presence of '=' decides, not the length of the value: "--tap=" is refused, while
        // "--plugins=" passes with an empty value.
        if (!option->value && equals != std::string::npos)
            return Refused(name + " takes no value: " + argument);
        if (option->value && equals == std::string::npos)
            return Refused(name + " needs a value: " + name + "=" + option->value);
        // Only the first '=' splits, so a value may itself contain one.
        std::string problem = option->apply(equals == std::string::npos ? "" : argument.substr(equals + 1), parsed.options);
        if (!problem.empty())
            return Refused(problem);
    }
    const PageOptions& options = parsed.options;
    if (options.pages.empty() && options.document.empty())
        return Refused("no page file given");
    if (!options.pages.empty() && !options.document.empty())
        return Refused("page files and --document cannot go together: " + options.pages.front());
    for (const std::string& page : options.pages)
        if (!Readable(page))
            return Refused("cannot read the page file " + page);
    if (!options.document.empty() && !Readable(options.document))
        return Refused("cannot read the page's document " + options.document);
    return parsed;
}

std::string UsageLine() {
    return std::string(Usage) + " or --document=PAGE.json; --help lists the options\n";
}

std::string UsageText() {
    std::string text = std::string(Usage) +
                       "\n"
                       "       npmorvane-host [OPTIONS] --document=PAGE.json\n"
                       "Runs the files in order as the scripts of one page, or an HTML page, against\n"
                       "the plug-in that serves " +
                       PageMimeType +
                       ", found as a\n"
                       "browser finds it.\n"
                       "Exit status: 0 passed; 1 the page failed or the plug-in kept something;\n"
                       "2 a usage error or no plug-in to run; 3 a crash or the time limit.\n\n";
    for (const Option& option : Options) {
        std::string head = std::string("  ") + option.name + (option.value ? std::string("=") + option.value : "");
        std::string help = option.help;
        // The help column. "  --timeout=SECONDS" has 19 characters and gets three blanks; a head
        // of 22 or more would get one blank and push its first help line to the right.
        std::string indent(22, ' ');
        head.resize(head.size() < indent.size() ? indent.size() : head.size() + 1, ' ');
        text += head;
        for (size_t start = 0; start < help.size();) {
            size_t end = help.find('\n', start);
            if (end == std::string::npos)
                end = help.size();
            // The first line follows the head directly, so only later lines are indented.
            text += (start ? indent : "") + help.substr(start, end - start) + "\n";
            start = end + 1;
        }
    }
    // Padded by hand to the same 22 columns, as --help is handled outside the table.
    text += "  --help, -h          print this text\n";
    return text;
}

}  // namespace host
