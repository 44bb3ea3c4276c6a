/*
 * Supplies the default answers for embeddings that override nothing: success codes, and stream
 * answers that let the browser deliver a stream to its end.
 */
#include "entry/PluginInstanceBase.h"

NPError PluginInstanceBase::SetWindow(NPWindow*) { return NPERR_NO_ERROR; }

NPError PluginInstanceBase::NewStream(NPMIMEType, NPStream*, NPBool, uint16_t*) { return NPERR_NO_ERROR; }

NPError PluginInstanceBase::DestroyStream(NPStream*, NPReason) { return NPERR_NO_ERROR; }

void PluginInstanceBase::StreamAsFile(NPStream*, const char*) {}

int32_t PluginInstanceBase::WriteReady(NPStream*) { return kStreamReadyBytes; }

// Claims everything offered: 4096 bytes answer 4096. A smaller count would make the browser offer
// the rest again.
int32_t PluginInstanceBase::Write(NPStream*, int32_t, int32_t length, void*) { return length; }

void PluginInstanceBase::Print(NPPrint*) {}

int16_t PluginInstanceBase::HandleEvent(void*) { return 0; }

void PluginInstanceBase::URLNotify(const char*, NPReason, void*) {}

NPError PluginInstanceBase::GetValue(NPPVariable, void*) { return NPERR_NO_ERROR; }

NPError PluginInstanceBase::SetValue(NPNVariable, void*) { return NPERR_NO_ERROR; }
