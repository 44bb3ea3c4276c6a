// The one function of kelvoraHelper.dll, the helper DLL that the stand-in's
// variant with a helper imports at load time.
#ifndef KELVORA_HELPER_H
#define KELVORA_HELPER_H

// What the helper beside the component answers.
const int KelvoraHelperGenuineAnswer = 1;
// What a planted helper answers, and the environment variable it sets to "1"
// as soon as its code runs in a process.
const int KelvoraHelperPlantedAnswer = -1;
#define KELVORA_PLANTED_HELPER_MARK "KELVORA_PLANTED_HELPER_RAN"

extern "C" int __cdecl KelvoraHelper_Answer(void);

#endif
