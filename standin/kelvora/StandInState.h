// Everything the stand-in library keeps for the whole process: the record of
// calls, the chosen bool answers, whether GetKelvoraModule gives components,
// and the components handed out and not yet given back. The component is
// used from one thread only (the one that owns the plug-in window), so
// nothing here is locked.
#ifndef KELVORA_STAND_IN_STATE_H
#define KELVORA_STAND_IN_STATE_H

#include "KelvoraStandIn.h"

#include <stdint.h>
#include <string>
#include <vector>

class StandInComponent;

class StandInState {
public:
    static StandInState& Instance();

    // The call's text and description whole, where the call's own fields
    // may have cut them.
    void Append(const KelvoraStandInCall& call, std::string text, std::string description);
    int CallCount() const;
    // Null when there is no call of that index.
    const KelvoraStandInCall* Call(int index) const;
    const std::string* CallText(int index) const;
    const std::string* CallDescription(int index) const;

    // Answers false when operation is not one with a bool answer.
    bool SetAnswer(const char* operation, bool answer);
    bool Answer(const char* operation) const;

    bool ModuleAvailable() const { return moduleAvailable; }
    void SetModuleAvailable(bool available) { moduleAvailable = available; }

    // Forgets calls and chosen answers; live components are kept.
    void Reset();

    void AddLive(StandInComponent* component);
    // Answers false when the component is not live.
    bool RemoveLive(StandInComponent* component);
    // The live component at that address, or null.
    StandInComponent* FindLive(const void* address) const;
    int LiveCount() const;
    // Null address: the live component attached most recently, or null.
    StandInComponent* FindAttached(const void* address) const;

    uint32_t NextAttachOrder() { return ++attachCounter; }

private:
    StandInState();

    struct BoolAnswer {
        const char* operation;
        bool answer;
    };

    struct Recorded {
        KelvoraStandInCall call;
        std::string text;
        std::string description;
    };

    // Null when there is no call of that index.
    const Recorded* Recording(int index) const;

    std::vector<Recorded> calls;
    std::vector<BoolAnswer> answers;
    std::vector<StandInComponent*> live;
    bool moduleAvailable = true;
    uint32_t attachCounter = 0;
};

#endif
