// The page's `component`: control of the stand-in timeline component.
//
//   component.openNetPlayByTime(wParam, lParam)        the four messages the
//   component.backUpBeginTimeChanged(wParam, lParam)   component sends its
//   component.backUpEndTimeChanged(wParam, lParam)     window; each answers
//   component.holdingMouseByTime(wParam, first, second) the message result
//   component.send(message, wParam, lParam)            any message, as it is
//   component.calls()      [{operation, values, description}] in arrival order
//   component.reset()      forgets the calls, answers true again, gives components
//   component.setAnswer(operation, answer)   the bool answer of one operation
//   component.setModuleAvailable(available)  false: GetKelvoraModule gives none
//   component.WM_OPENNETPLAYBYTIME ... WM_HOLDINGMOUSEBYTIME   message numbers
//   component.of(element)  the same, for the component of an element's
//                          embedding: its messages go to that component's
//                          window, and calls() gives the calls it received
//
// Messages of `component` itself go to the window of the component attached
// most recently. Each
// value must fit its parameter exactly (wParam unsigned 32-bit, the others
// signed 32-bit, the answers booleans); anything else is refused with an
// error that names the function and the value.
#ifndef MORVANE_HOST_COMPONENT_BINDING_H
#define MORVANE_HOST_COMPONENT_BINDING_H

#include "StandInControl.h"
#include "TracingBrowser.h"

#include "duktape.h"

namespace host {

// Traces each message sent, with its result, on `trace`.
void InstallComponentBinding(duk_context* context, StandInControl& standIn, TracingBrowser& trace);
// The component that component.of(element) addresses for the element at index.
void SetElementComponent(duk_context* context, duk_idx_t element, void* component);

}  // namespace host

#endif
