/*
 * Finds the callback slot of an event name by binary search in a constant table of names. The name
 * at an index owns the callback at the same index, so the table's order decides both the search
 * and the slot. That order is checked at compile time.
 */
#include "script/ListenerMap.h"

#include <algorithm>
#include <cstring>

namespace {

// strcmp's order: byte by byte, each byte unsigned.
constexpr bool Before(const char* left, const char* right) {
    while (*left != '\0' && *left == *right) ++left, ++right;
    // Equal texts end at 0 < 0 and give false, so a name listed twice fails the order check just
    // as a misplaced one does.
    return static_cast<unsigned char>(*left) < static_cast<unsigned char>(*right);
}

template <size_t N>
constexpr bool StrictlyOrdered(const char* const (&names)[N]) {
    for (size_t i = 1; i < N; ++i) {
        if (!Before(names[i - 1], names[i])) return false;
    }
    return true;
}

}  // namespace

constexpr const char* kEventNames[ListenerMap::kNameCount] = {
    "BackUpBeginTimeChanged", "BackUpEndTimeChanged", "ConfigJScript",       "DeviceDisconnected",
    "DeviceReConnected",      "FileDialogInfo",       "InsertLocalFile",     "InsertNetRecordFileInfo",
    "ManualTrack",            "OnHoldingMouseByTime", "OnOpenNetPlayByTime", "OutPutFilterRect",
    "OutPutModuleRect",       "OutPutShapeRect",      "PictureStateChanged", "PlaybackRecordfileFailed",
    "ProgressInfo",           "QueryCarPicData",      "RButtonDown",         "RecordDiskFull",
    "RegionChanged",          "ResolutionChange",     "ReturnAlarmInfo",     "ReturnDevInfo",
    "ReturnPlayState",        "ReturnTrafficInfo",    "ReturnWindInfo",      "StateChanged",
    "StateInfo",              "Talk",                 "TranslateFunc",       "VehiclePic",
};
static_assert(StrictlyOrdered(kEventNames), "the names must stay in strcmp order, each once");

// Value-initialized, so each slot starts null; AddEventListener and ReleaseEventListeners release
// whatever is not null.
ListenerMap::ListenerMap() : callbacks() {}

NPObject** ListenerMap::Find(const char* name) {
    const char* const* const first = kEventNames;
    const char* const* const last = kEventNames + kNameCount;
    const char* const* const found =
        std::lower_bound(first, last, name, [](const char* key, const char* text) { return std::strcmp(key, text) < 0; });
    // The search yields the first name not below the key: "Stop" lands on "Talk", hence the second
    // comparison. The end is tested first, as it cannot be read.
    if (found == last || std::strcmp(*found, name) != 0) return nullptr;
    return callbacks + (found - first);
}

NPObject* const* ListenerMap::Find(const char* name) const { return const_cast<ListenerMap*>(this)->Find(name); }
