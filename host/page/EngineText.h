// Text between the page's engine and the plug-in. The engine keeps a string
// as UTF-16 code units written out in UTF-8 form, so a character beyond the
// BMP is two three-byte surrogates; the plug-in speaks plain UTF-8. A lone
// surrogate or a broken sequence becomes U+FFFD, as a browser converts it.
#ifndef MORVANE_HOST_ENGINE_TEXT_H
#define MORVANE_HOST_ENGINE_TEXT_H

#include "duktape.h"

#include <cstddef>
#include <string>

namespace host {

std::string EngineToUtf8(const char* text, size_t length);
std::string Utf8ToEngine(const char* text, size_t length);
// [ ... ] -> [ ... text ]: UTF-8 as the engine's text; empty when it cannot
// be converted.
void PushUtf8(duk_context* context, const std::string& utf8);
// The engine's text at index in UTF-8; empty for a value that is no text.
std::string Utf8At(duk_context* context, duk_idx_t index);

}  // namespace host

#endif
