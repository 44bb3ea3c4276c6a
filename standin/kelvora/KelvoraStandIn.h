// Control interface of the stand-in component library (kelvoraDll.dll built
// for tests and the demo). Beside the two functions of the real library it
// exports these, so that a test or the host can read what the plug-in asked
// of the component, choose its answers and make it send its messages.
// All functions are __cdecl and exported under their plain names.
#ifndef KELVORA_STANDIN_H
#define KELVORA_STANDIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { KelvoraStandInMaxValues = 3, KelvoraStandInMaxText = 4096 };

enum KelvoraStandInValueKind {
    KelvoraValueInt = 1,
    KelvoraValueBool = 2,
    KelvoraValueText = 3,
    KelvoraValueWindow = 4
};

typedef struct KelvoraStandInValue {
    int32_t kind;        // KelvoraStandInValueKind
    int32_t intValue;    // Int: the int; Bool: 0 or 1
    void* window;        // Window: the HWND passed
} KelvoraStandInValue;

// One call the component (or the library) received, in arrival order.
typedef struct KelvoraStandInCall {
    char operation[32];          // "GetKelvoraModule", "ReleaseKelvoraModule", "AttachWindow", "MoveAxes", ...
    int32_t slot;                // virtual slot, -1 for the two library functions
    void* component;             // the component object concerned (null when GetKelvoraModule answered null)
    int32_t valueCount;          // values in argument order
    KelvoraStandInValue values[KelvoraStandInMaxValues];
    int32_t hasText;             // 1 when one of the values is a text
    uint32_t textLength;         // strlen of the text the component saw
    char text[KelvoraStandInMaxText + 1];  // copy of that text, zero-terminated (cut at KelvoraStandInMaxText)
    char description[KelvoraStandInMaxText + 128];  // e.g. MoveAxes(3), SetSelectionByTime(1, true, 2), AddRecordInfo(-1, "abc")
} KelvoraStandInCall;

// How a description is written: the operation, then its arguments in
// parentheses separated by ", ". Ints in decimal, bools as true or false, a
// window as the word window (null for a null handle), a text in double quotes
// with every byte outside printable ASCII, and " and \ themselves, written as
// \xNN with two lowercase hex digits (a null text is written null). The two
// library functions: GetKelvoraModule() and ReleaseKelvoraModule(component),
// where the word is component for a live one, unknown for any other pointer
// and null for null. A description too long for its field is cut to fit.

// The component's own window, a child covering the window it was attached
// to, paints what it was told: its axes as bands across the whole width,
// band i of n from i*height/n down, alternately of the even and the odd
// colour (SetAxesShowNumber; one band before it, at most
// KelvoraStandInMaxAxes); the selection of SetSelectionByTime as a column of
// the whole height from the x of its first time to the x of its second (a
// time of day in seconds, x = seconds * width / 86400, both ends included);
// and the last left click as a square of 5 by 5 pixels centred where it was.
// It paints on WM_PAINT and on WM_PRINTCLIENT into the given DC.
enum { KelvoraStandInMaxAxes = 16 };
#define KelvoraStandInEvenAxisColour 0x00402010u  /* COLORREF RGB(0x10, 0x20, 0x40) */
#define KelvoraStandInOddAxisColour 0x00604030u   /* RGB(0x30, 0x40, 0x60) */
#define KelvoraStandInSelectionColour 0x00E0A040u /* RGB(0x40, 0xA0, 0xE0) */
#define KelvoraStandInMarkColour 0x003030FFu      /* RGB(0xFF, 0x30, 0x30) */

// The last mouse or key message that reached the component's window (the
// system keys too, which it then leaves to the default window procedure, as
// a control does), and where it was last clicked (client coordinates).
typedef struct KelvoraStandInInput {
    uint32_t message;   // 0 when none came
    uint32_t wParam;    // the button and modifier flags, or the key
    int32_t lParam;
    uint32_t count;     // input messages so far
    int32_t clickX, clickY;
    uint32_t clicks;    // WM_LBUTTONDOWN and WM_LBUTTONDBLCLK so far
} KelvoraStandInInput;

// The component's own window (null component: the most recently attached one); null before AttachWindow.
void* KelvoraStandIn_ControlWindow(void* component);
// Copies the component's last input into *input; answers 0 when there is no such component.
int KelvoraStandIn_LastInput(void* component, KelvoraStandInInput* input);

// Forgets every recorded call, puts all bool answers back to true and lets
// GetKelvoraModule give components again. Live components stay alive.
void KelvoraStandIn_Reset(void);

// Sets the bool answer of one operation ("EnableBackUpTimeSelect",
// "SetTimeCursorEnable", "SetSearchBeginTime", "SetAxesSectionParam",
// "SetProtolForWeb"). Answers 1 when the name is one of them, else 0.
int KelvoraStandIn_SetAnswer(const char* operation, int answer);

// 0 makes GetKelvoraModule answer null (still recorded), 1 restores it.
void KelvoraStandIn_SetModuleAvailable(int available);

int KelvoraStandIn_CallCount(void);
// Copies call number index (from 0) into *call; answers 1, or 0 when there is no such call.
int KelvoraStandIn_GetCall(int index, KelvoraStandInCall* call);

// The whole text and the whole description of call number index, where the
// call's own fields cut them at KelvoraStandInMaxText: copies what fits of
// them into buffer (size bytes, zero-terminated) and answers the whole
// length; 0 when there is no such call.
uint32_t KelvoraStandIn_GetCallText(int index, char* buffer, uint32_t size);
uint32_t KelvoraStandIn_GetCallDescription(int index, char* buffer, uint32_t size);
// Components handed out by GetKelvoraModule and not yet given back.
int KelvoraStandIn_LiveComponents(void);

// The window the component was attached to (null component: the most recently attached one).
void* KelvoraStandIn_AttachedWindow(void* component);

// Sends message with wParam and lParam as they are (SendMessage) to the
// component's attached window (null component: the most recently attached
// one) and answers the message result; 0 when there is no such window.
intptr_t KelvoraStandIn_SendMessage(void* component, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Sends WM_HOLDINGMOUSEBYTIME with wParam and lParam pointing at the two
// integers first and second, which stay valid during the send.
intptr_t KelvoraStandIn_SendHoldingMouse(void* component, uint32_t wParam, int32_t first, int32_t second);

#ifdef __cplusplus
}
#endif

#endif
