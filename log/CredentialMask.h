// Removal of secrets from text that is about to be written to a log or trace.
//
// Two kinds of secret are masked:
//   - Passwords in URLs. For every "://" in the text, from left to right (overlapping
//     occurrences included), the authority that follows runs to the next "/" or to the end of
//     the text. When the authority holds a colon and, after it, an at sign followed by neither a
//     blank nor "/" (or ending the text), everything from the first colon up to the last such
//     at sign is removed; the at sign stays. So "http://user:secret@host/x" becomes
//     "http://user@host/x", and a password holding "@" or ":" goes as a whole. A colon and at
//     sign after the first "/" of a path are left alone.
//   - Values of preferences whose name contains "password" in any case. A name is a run of
//     letters, digits, "_", "." and "-" holding "password"; when "=" follows it (blanks
//     allowed around the "="), its value becomes "***". The value is a quoted text when it
//     starts with a quote (up to the matching quote), else it runs up to the quote that opened
//     just before the name when there is one (a quoted "Name=value" argument), else to the next
//     blank (a quote ending it stays: it closes a quoted message). So "-o ProxyPassword=hunter2"
//     becomes "-o ProxyPassword=***".
#ifndef QLM_LOG_CREDENTIALMASK_H_
#define QLM_LOG_CREDENTIALMASK_H_

#include <cstddef>
#include <string>
#include <string_view>

// Masks `text` in place from byte `from` on (what comes before is neither examined nor
// changed); returns the number of secrets masked.
size_t MaskCredentials(std::string& text, size_t from = 0);

// Masks one command-line argument: "Name=value" or "-oName=value" with a password name gets
// "***" as its value (everything after the first "="), and URL passwords are removed. True
// when something was masked.
bool MaskPasswordArgument(std::string& argument);

// True when the preference name `name` holds "password" in any case.
[[nodiscard]] bool IsPasswordName(std::string_view name);

#endif  // QLM_LOG_CREDENTIALMASK_H_
