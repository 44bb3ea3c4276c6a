/*
 * Merges three registry places into one Settings. ReadSettings passes them in turn to ReadPlace,
 * which adds to the same result: origins are appended, the first usable port stays (portRead
 * carries that from place to place), and each limit sinks to the lowest value met. A missing key
 * or an unusable value is passed over without an error, so the defaults remain.
 */
#include "Settings.h"

#include "WideText.h"

#include <windows.h>

namespace bridge {

namespace {

const wchar_t KeyPath[] = L"Software\\npMorvane\\Bridge";

struct Place {
    HKEY root;
    REGSAM view;
    const char* name;
};

void ReadPlace(const Place& place, Settings& settings, bool& portRead) {
    HKEY key;
    if (RegOpenKeyExW(place.root, KeyPath, 0, KEY_QUERY_VALUE | place.view, &key) != ERROR_SUCCESS)
        return;
    DWORD type = 0, size = 0;
    // The first query asks only for the size in bytes, the second fetches the text. A value that
    // has grown in between fails the second query and is skipped.
    if (RegQueryValueExW(key, L"AllowedOrigins", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_MULTI_SZ) && size > 0 && size < 65536) {
        std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
        if (RegQueryValueExW(key, L"AllowedOrigins", nullptr, &type, reinterpret_cast<BYTE*>(&value[0]), &size) ==
            ERROR_SUCCESS) {
            value.resize(size / sizeof(wchar_t));
            // A multi-string's items are separated by NULs, which split like spaces.
            for (wchar_t& c : value)
                if (c == L'\0')
                    c = L' ';
            for (const std::string& origin : SplitOrigins(host::Utf8Of(value)))
                settings.allowedOrigins.push_back(origin);
            settings.readFrom.push_back(std::string("AllowedOrigins from ") + place.name);
        }
    }
    DWORD port = 0;
    size = sizeof(port);
    // A Port of 0 or above 65535 counts as unset, so a later place can still supply one.
    if (!portRead && RegQueryValueExW(key, L"Port", nullptr, &type, reinterpret_cast<BYTE*>(&port), &size) ==
                         ERROR_SUCCESS &&
        type == REG_DWORD && port > 0 && port < 65536) {
        settings.port = static_cast<uint16_t>(port);
        portRead = true;
        settings.readFrom.push_back(std::string("Port from ") + place.name);
    }
    // A lowered limit: the lowest of the places that set one.
    const struct {
        const char* name;
        uint32_t Settings::*limit;
    } limits[] = {
        {"MaxPages", &Settings::maxPages},
        {"MaxRequestsPerSecond", &Settings::maxRequestsPerSecond},
        {"MaxRequestSeconds", &Settings::maxRequestSeconds},
    };
    for (const auto& limit : limits) {
        DWORD lowered = 0;
        size = sizeof(lowered);
        if (RegQueryValueExW(key, host::WideOf(limit.name).c_str(), nullptr, &type,
                             reinterpret_cast<BYTE*>(&lowered), &size) != ERROR_SUCCESS ||
            type != REG_DWORD || lowered == 0)
            continue;
        // With 20 in one place and 5 in a later one, 5 is kept.
        uint32_t& kept = settings.*limit.limit;
        if (kept == 0 || lowered < kept)
            kept = lowered;
        settings.readFrom.push_back(std::string(limit.name) + " from " + place.name);
    }
    RegCloseKey(key);
}

}  // namespace

std::vector<std::string> SplitOrigins(const std::string& text) {
    std::vector<std::string> origins;
    std::string item;
    // One step past the end reads as a space, which closes the last item: "a, b" gives a at the
    // comma and b at that extra step.
    for (size_t i = 0; i <= text.size(); ++i) {
        char c = i < text.size() ? text[i] : ' ';
        if (c == ' ' || c == ',' || c == ';' || c == '\t' || c == '\r' || c == '\n') {
            if (!item.empty())
                origins.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    return origins;
}

Settings ReadSettings() {
    Settings settings;
    bool portRead = false;
    // The order decides the port: the machine's wins over the user's.
    const Place places[] = {
        {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, "HKLM"},
        {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, "HKLM (32-bit view)"},
        {HKEY_CURRENT_USER, 0, "HKCU"},
    };
    for (const Place& place : places)
        ReadPlace(place, settings, portRead);
    return settings;
}

}  // namespace bridge
