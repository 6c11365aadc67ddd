// Removal of passwords from URLs in text that is about to be written to the log.
//
// For every "://" in the text, from left to right (overlapping occurrences included), the
// authority that follows runs to the next "/" or to the end of the text. When the authority
// holds a colon and, after it, an at sign followed by neither a blank nor "/" (or ending the
// text), everything from the first colon up to the last such at sign is removed; the at sign
// stays. So "http://user:secret@host/x" becomes "http://user@host/x", and a password holding
// "@" or ":" goes as a whole. A colon and at sign after the first "/" of a path are left
// alone.
#ifndef QLM_LOG_CREDENTIALMASK_H_
#define QLM_LOG_CREDENTIALMASK_H_

#include <cstddef>
#include <string>

// Masks `text` in place from byte `from` on (what comes before is neither examined nor
// changed); returns the number of bytes removed (the text never grows).
size_t MaskCredentials(std::string& text, size_t from = 0);

#endif  // QLM_LOG_CREDENTIALMASK_H_
