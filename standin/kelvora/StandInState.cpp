/*
 * Keeps the process-wide state behind both the component and the control functions in one object
 * reached through Instance. Calls are appended as they arrive and read back by index, bool answers
 * are found by operation name, and live components are held as plain pointers that the library
 * functions create and delete. Reset clears the calls and restores the answers and availability,
 * but leaves the live list and the attach counter alone.
 */
#include "StandInState.h"

#include "StandInComponent.h"

#include <algorithm>
#include <string.h>

namespace {

// An operation missing here cannot be given an answer. The entries keep these pointers, which is
// fine for literals, as they last as long as the library.
const char* const boolOperations[] = {
    "EnableBackUpTimeSelect", "SetTimeCursorEnable", "SetSearchBeginTime",
    "SetAxesSectionParam", "SetProtolForWeb",
};

}

StandInState& StandInState::Instance()
{
    static StandInState state;
    return state;
}

StandInState::StandInState()
{
    for (const char* operation : boolOperations)
        answers.push_back({operation, true});
}

void StandInState::Append(const KelvoraStandInCall& call, std::string text, std::string description)
{
    calls.push_back(Recorded{call, std::move(text), std::move(description)});
}

int StandInState::CallCount() const
{
    return static_cast<int>(calls.size());
}

const StandInState::Recorded* StandInState::Recording(int index) const
{
    if (index < 0 || index >= CallCount())
        return nullptr;
    // Points into the vector, so it holds until the next Append or Reset.
    return &calls[index];
}

const KelvoraStandInCall* StandInState::Call(int index) const
{
    const Recorded* recorded = Recording(index);
    return recorded ? &recorded->call : nullptr;
}

const std::string* StandInState::CallText(int index) const
{
    const Recorded* recorded = Recording(index);
    return recorded ? &recorded->text : nullptr;
}

const std::string* StandInState::CallDescription(int index) const
{
    const Recorded* recorded = Recording(index);
    return recorded ? &recorded->description : nullptr;
}

bool StandInState::SetAnswer(const char* operation, bool answer)
{
    if (!operation)
        return false;
    for (BoolAnswer& entry : answers) {
        if (strcmp(entry.operation, operation) == 0) {
            entry.answer = answer;
            return true;
        }
    }
    return false;
}

bool StandInState::Answer(const char* operation) const
{
    for (const BoolAnswer& entry : answers) {
        if (strcmp(entry.operation, operation) == 0)
            return entry.answer;
    }
    // A name that is not in the list gets true, the same as an answer nobody chose.
    return true;
}

void StandInState::Reset()
{
    calls.clear();
    for (BoolAnswer& entry : answers)
        entry.answer = true;
    moduleAvailable = true;
}

void StandInState::AddLive(StandInComponent* component)
{
    live.push_back(component);
}

bool StandInState::RemoveLive(StandInComponent* component)
{
    auto found = std::find(live.begin(), live.end(), component);
    if (found == live.end())
        return false;
    live.erase(found);
    return true;
}

StandInComponent* StandInState::FindLive(const void* address) const
{
    for (StandInComponent* component : live) {
        if (component == address)
            return component;
    }
    return nullptr;
}

int StandInState::LiveCount() const
{
    return static_cast<int>(live.size());
}

StandInComponent* StandInState::FindAttached(const void* address) const
{
    if (address) {
        StandInComponent* component = FindLive(address);
        // A live component that has no window yet counts as not attached.
        return component && component->Window() ? component : nullptr;
    }
    StandInComponent* latest = nullptr;
    for (StandInComponent* component : live) {
        // With attach orders 2, 5 and 3 the second component wins; those without a window are
        // skipped whatever their order.
        if (component->Window() && (!latest || component->AttachOrder() > latest->AttachOrder()))
            latest = component;
    }
    return latest;
}
