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

// Where a URL written in a text ends: a quote or ">" of the markup around
// it, a control character, or the start of the next one ("://", or " //").
// Nothing else does, since a password may hold any other character ("#",
// "?", "/", a space...).
bool EndsUrl(const char* text, size_t length, size_t i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    return c < 0x20 || c == 0x7F || c == '"' || c == '>' ||
           ((c == ':' || c == ' ') && i + 2 < length && text[i + 1] == '/' && text[i + 2] == '/');
}

// The password of the URL whose host part starts at `start`: from the first
// ":" to the last "@" before the URL ends, which may lie past the shown part
// of the text. Answers where the URL ends.
size_t FindPassword(const char* text, size_t length, size_t start, size_t& from, size_t& to) {
    size_t colon = length;
    size_t at = 0;
    size_t end = start;
    for (; end < length && !EndsUrl(text, length, end); ++end) {
        if (text[end] == ':' && colon == length) colon = end;
        if (text[end] == '@') at = end;
    }
    if (colon + 1 < at) {
        from = colon + 1;
        to = at;
    }
    return end;
}

// The value of the query parameter whose name starts at `start`, when the
// name says it is a secret: up to the next parameter, the fragment or the
// end of the URL.
void FindSecretValue(const char* text, size_t shown, size_t start, size_t& from, size_t& to) {
    size_t equals = start;
    while (equals < shown && !OneOf(text[equals], "=&?#\"<>") && static_cast<unsigned char>(text[equals]) > ' ')
        ++equals;
    if (equals == shown || text[equals] != '=' || !NamesSecret(text + start, equals - start)) return;
    size_t end = equals + 1;
    while (end < shown && !OneOf(text[end], "&#\"<>") && static_cast<unsigned char>(text[end]) > ' ') ++end;
    if (end > equals + 1) {
        from = equals + 1;
        to = end;
    }
}

bool Within(size_t i, size_t from, size_t to) { return i >= from && i < to; }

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
    size_t passwordFrom = 0;
    size_t passwordTo = 0;
    size_t valueFrom = 0;
    size_t valueTo = 0;
    // A URL that starts within one already read adds no password to its.
    size_t urlEnd = 0;
    size_t i = 0;
    // Room stays for the longest piece, the closing quote and "...".
    while (i < shown && written + 8 <= room) {
        if (i >= urlEnd && ((i == 0 && address) || (i >= 2 && text[i - 2] == '/' && text[i - 1] == '/')))
            urlEnd = FindPassword(text, length, i, passwordFrom, passwordTo);
        if (i >= 1 && (text[i - 1] == '?' || text[i - 1] == '&')) FindSecretValue(text, shown, i, valueFrom, valueTo);
        if (Within(i, passwordFrom, passwordTo) || Within(i, valueFrom, valueTo)) {
            written += Copy(out + written, "***");
            while (Within(i, passwordFrom, passwordTo) || Within(i, valueFrom, valueTo))
                i = Within(i, passwordFrom, passwordTo) ? passwordTo : valueTo;
        } else {
            written += Escape(text[i++], out + written);
        }
    }
    out[written++] = '"';
    if (i < length) written += Copy(out + written, "...");
    return written;
}
