#include "log/PageText.h"

namespace {

// More would make one embedding's lines unreadable.
constexpr size_t kShown = 80;

const char kSecretWords[] = "pass\0pwd\0token\0secret\0key\0auth\0cred\0session\0";
// Each character that gets a backslash, and the letter after it.
const char kEscapes[] = "\"\"\\\\\nn\rr\tt";
const char kHexDigits[] = "0123456789ABCDEF";

bool OneOf(char c, const char* set) {
    for (; *set != '\0'; ++set) {
        if (*set == c) return true;
    }
    return false;
}

// Where the host part of a URL, user information included, ends.
bool EndsAuthority(char c) { return static_cast<unsigned char>(c) <= ' ' || OneOf(c, "/?#\\\"'<>"); }

// The password of the URL whose host part starts at `start`: from the first
// ":" to the last "@" of that part. Only the shown part of the text is read:
// a host part that the cut ends counts as running to an "@" after it.
void FindPassword(const char* text, size_t shown, size_t length, size_t start, size_t& from, size_t& to) {
    size_t colon = shown;
    size_t at = 0;
    size_t end = start;
    for (; end < shown && !EndsAuthority(text[end]); ++end) {
        if (text[end] == ':' && colon == shown) colon = end;
        if (text[end] == '@') at = end;
    }
    if (end == shown && shown < length) at = shown;
    if (colon + 1 < at) {
        from = colon + 1;
        to = at;
    }
}

// Writes c at out as the log shows it; answers how many characters it wrote.
size_t Escape(char c, char* out) {
    out[0] = '\\';
    for (const char* escape = kEscapes; *escape != '\0'; escape += 2) {
        if (*escape == c) {
            out[1] = escape[1];
            return 2;
        }
    }
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
        out[0] = c;
        return 1;
    }
    out[1] = 'x';
    out[2] = kHexDigits[byte >> 4];
    out[3] = kHexDigits[byte & 0xF];
    return 4;
}

size_t Copy(char* out, const char* text) {
    size_t length = 0;
    for (; text[length] != '\0'; ++length) out[length] = text[length];
    return length;
}

}  // namespace

bool NamesSecret(const char* name, size_t length) {
    for (size_t start = 0; start < length; ++start) {
        for (const char* word = kSecretWords; *word != '\0';) {
            size_t i = 0;
            while (word[i] != '\0' && start + i < length && static_cast<char>(name[start + i] | 0x20) == word[i]) ++i;
            if (word[i] == '\0') return true;
            while (*word++ != '\0') {
            }
        }
    }
    return false;
}

size_t WritePageText(char* out, size_t room, const char* text, size_t length, bool address) {
    if (text == nullptr) return Copy(out, "(none)");
    const size_t shown = length < kShown ? length : kShown;
    size_t written = 0;
    out[written++] = '"';
    size_t maskFrom = 0;
    size_t maskTo = 0;
    size_t i = 0;
    // Room stays for the longest piece, the closing quote and "...".
    while (i < shown && written + 8 <= room) {
        if ((i == 0 && address) || (i >= 2 && text[i - 2] == '/' && text[i - 1] == '/'))
            FindPassword(text, shown, length, i, maskFrom, maskTo);
        if (i == maskFrom && i < maskTo) {
            written += Copy(out + written, "***");
            i = maskTo;
        } else {
            written += Escape(text[i++], out + written);
        }
    }
    out[written++] = '"';
    if (i < length) written += Copy(out + written, "...");
    return written;
}
