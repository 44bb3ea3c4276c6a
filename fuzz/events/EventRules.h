// What a page callback must receive for a component message, written from
// the published event interface and not from the plug-in's code: which
// message fires which event, and the callback's arguments, numbers and clock
// texts made from the message's exact 32-bit values.
#ifndef MORVANE_FUZZ_EVENT_RULES_H
#define MORVANE_FUZZ_EVENT_RULES_H

#include <cstdint>
#include <string>
#include <vector>

#include "BrowserAbi.h"

constexpr int kFiredEvents = 4;
extern const char* const kFiredEventName[kFiredEvents];
constexpr int kHoldingEvent = 3;

// The event a message fires (0 to 3), or -1 for any other message.
int FiredEvent(unsigned message);

// Hours, minutes and seconds of a count of seconds, joined by ":" unpadded.
std::string ClockText(uint32_t seconds);

struct ExpectedArgument {
    host::NPVariantType type;  // Int32, Double or String
    int32_t number;
    double exact;
    std::string text;
};

// wParam and lParam as the message carries them in 32 bits; `first` and
// `second` are the two integers of the holding message.
std::vector<ExpectedArgument> CallbackArguments(int event, uint32_t wParam, int32_t lParam, int32_t first,
                                                int32_t second);

// True when the arguments are exactly the expected ones, each text with its
// length and a zero byte after it.
bool ArgumentsMatch(const std::vector<ExpectedArgument>& expected, const host::NPVariant* args, uint32_t argCount);

#endif
