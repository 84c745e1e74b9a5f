// The text of pages and style sheets as the page check reads it: bytes in the page's own
// encoding made UTF-8, and code points written as UTF-8.
#pragma once
#include <cstdint>
#include <string>

// A page's bytes as UTF-8: a UTF-8 or UTF-16 byte-order mark is honoured (the mark dropped),
// valid UTF-8 is kept, anything else is read as Windows-1252. Line ends are left as they are.
std::string PageTextToUtf8(std::string bytes);

// Appends cp as UTF-8; NUL, surrogates and values above U+10FFFF become U+FFFD.
void AppendUtf8(std::string& out, uint32_t cp);
