// Builds one KelvoraStandInCall, values in argument order, together with its
// readable description, and appends it to the record.
#ifndef KELVORA_CALL_BUILDER_H
#define KELVORA_CALL_BUILDER_H

#include "KelvoraStandIn.h"

#include <memory>
#include <string>

class CallBuilder {
public:
    CallBuilder(const char* operation, int32_t slot, void* component);

    CallBuilder& Int(int32_t value);
    CallBuilder& Bool(bool value);
    CallBuilder& Text(const char* text);
    CallBuilder& Window(void* window);
    // A word that only shows in the description, for arguments that are no value.
    CallBuilder& Word(const char* word);

    void Record();

private:
    void Separate();
    CallBuilder& Value(int32_t kind, int32_t intValue, void* window);

    // A call is several kilobytes; it stays off the caller's stack.
    std::unique_ptr<KelvoraStandInCall> call;
    std::string text;
    std::string description;
    bool firstArgument = true;
};

#endif
