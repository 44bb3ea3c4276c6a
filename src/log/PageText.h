// A text of the page as the log shows it: in quotes, escaped so that it can
// neither end its line nor pass for another field of it, cut to its first 80
// characters, and with the secrets a page passes in texts written as ***.
#ifndef NPMORVANE_PAGE_TEXT_H
#define NPMORVANE_PAGE_TEXT_H

#include <cstddef>

// Writes text at out, at most `room` characters (at least 8), and answers
// how many it wrote. `"`, `\` and the line's control characters get a
// backslash (\", \\, \n, \r, \t), every other byte outside printable ASCII
// is \xNN. The password of a URL's user information is masked
// ("rtsp://user:***@host"), whatever characters it holds: from the first
// ":" to the last "@" before the URL ends at a quote, ">", a control
// character or the next URL; an `address` is a text that names a place as a
// whole, so that "user:***@host" is masked at its start too. So is the value
// of a query parameter whose name NamesSecret ("?token=***&channel=2"). A
// null text is (none).
size_t WritePageText(char* out, size_t room, const char* text, size_t length, bool address);

// Whether the name of an attribute or a parameter says that its
// value is a secret: it contains "pass", "pwd", "token", "secret", "key",
// "auth", "cred" or "session" in any case.
bool NamesSecret(const char* name, size_t length);

#endif
