// Calls into the plug-in that check its calling convention on every call.
// The functions a plug-in hands to a browser are cdecl (the caller takes the
// arguments off the stack) or, for its exports and its window procedure,
// stdcall (the callee takes exactly its arguments); either kind must give
// back EBX, ESI, EDI and EBP. A plug-in that pops a caller's arguments or
// keeps a changed register corrupts its caller's frame, which surfaces much
// later, if at all, as a crash somewhere else; here it is named at the call.
//
// On 32-bit Windows the call goes through a small assembly thunk
// (ConventionThunk.S) that calls as a browser built by another compiler may:
// the stack aligned to 4 bytes only and the kept registers holding sentinel
// values. Elsewhere (the native build, where there is one convention) the
// function is called directly.
#ifndef MORVANE_HOST_CONVENTION_CHECK_H
#define MORVANE_HOST_CONVENTION_CHECK_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace host {

#if defined(_WIN32) && !defined(_WIN64)
#define MORVANE_CONVENTION_THUNK 1
#endif

// The registers a callee must give back, as bits of ThunkCall::changed.
enum KeptRegister : uint32_t { KeptEbx = 1, KeptEsi = 2, KeptEdi = 4, KeptEbp = 8 };

// One call through the thunk. The offsets are the thunk's.
struct ThunkCall {
    const void* function;
    const uint32_t* words;  // the arguments as the stack holds them, first first
    uint32_t wordCount;
    uint32_t eax;           // out: the callee's EAX
    int32_t popped;         // out: bytes of the stack the callee took beyond its return address
    uint32_t changed;       // out: KeptRegister bits of the registers it did not give back
    uint32_t expectedEsp;   // the thunk's own
};

#ifdef MORVANE_CONVENTION_THUNK
static_assert(offsetof(ThunkCall, eax) == 12 && offsetof(ThunkCall, expectedEsp) == 24, "the thunk's offsets");
extern "C" void MorvaneCallThroughThunk(ThunkCall* call);
#endif

// What is wrong with a call that should have popped `expectedPop` bytes:
// "enumerate popped 8 bytes of the caller's arguments; it must pop none",
// "invoke changed EBX, which it must keep". Empty when nothing is.
std::string ConventionFault(const char* name, const ThunkCall& call, int32_t expectedPop);

// Called with the message of a convention fault ("the plug-in's ..."). By
// default it prints "host: MESSAGE" and ends the process with status 3, as
// a crash does; the page host adds what the run was doing.
using ConventionFaultReport = void (*)(const std::string& message);
void SetConventionFaultReport(ConventionFaultReport report);
void ReportConventionFault(const std::string& message);

namespace convention {

template <typename T>
uint32_t WordOf(T value) {
    if constexpr (std::is_pointer_v<T>)
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value));
    else
        return static_cast<uint32_t>(value);
}

template <typename R>
R ResultOf(uint32_t eax) {
    if constexpr (std::is_void_v<R>)
        return;
    else if constexpr (std::is_pointer_v<R>)
        return reinterpret_cast<R>(static_cast<uintptr_t>(eax));
    else if constexpr (std::is_same_v<R, bool>)
        return (eax & 0xFF) != 0;
    else
        return static_cast<R>(eax);
}

#ifdef MORVANE_CONVENTION_THUNK
// Every argument and result of the plug-in's functions fits in one word.
template <typename R, typename... P>
ThunkCall Through(const void* function, P... args) {
    static_assert(((sizeof(P) <= 4) && ...), "one stack word per argument");
    static_assert(std::is_void_v<R> || std::is_pointer_v<R> || std::is_integral_v<R>, "a result in EAX");
    const uint32_t words[sizeof...(P) + 1] = {WordOf(args)..., 0};
    ThunkCall call = {function, words, sizeof...(P), 0, 0, 0, 0};
    MorvaneCallThroughThunk(&call);
    return call;
}

template <typename R>
R Checked(const char* name, const ThunkCall& call, int32_t expectedPop) {
    std::string fault = ConventionFault(name, call, expectedPop);
    if (!fault.empty())
        ReportConventionFault("the plug-in's " + fault);
    return ResultOf<R>(call.eax);
}
#endif

}  // namespace convention

// A cdecl function of the plug-in (an NPP function or a class callback).
template <typename R, typename... P, typename... A>
R CallCdecl(const char* name, R (*function)(P...), A... args) {
#ifdef MORVANE_CONVENTION_THUNK
    ThunkCall call = convention::Through<R, P...>(reinterpret_cast<const void*>(function), static_cast<P>(args)...);
    return convention::Checked<R>(name, call, 0);
#else
    (void)name;
    return function(static_cast<P>(args)...);
#endif
}

#ifdef MORVANE_CONVENTION_THUNK
// A stdcall function of the plug-in (an export or its window procedure).
template <typename R, typename... P, typename... A>
R CallStdcall(const char* name, R(__stdcall* function)(P...), A... args) {
    ThunkCall call = convention::Through<R, P...>(reinterpret_cast<const void*>(function), static_cast<P>(args)...);
    return convention::Checked<R>(name, call, static_cast<int32_t>(4 * sizeof...(P)));
}
#endif

}  // namespace host

#endif
