// Conversion between UTF-8 (in memory) and the Windows-1252 code page (on disk).
#pragma once
#include <string>

// Every byte maps to a character; the five bytes that Windows-1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value.
std::string Cp1252ToUtf8(const std::string& bytes);
// Raises ECodePageError naming the first character that Windows-1252 cannot hold, or
// the invalid UTF-8 byte.
std::string Utf8ToCp1252(const std::string& text);
// Same, but returns false instead of raising.
bool TryUtf8ToCp1252(const std::string& text, std::string& out);
// True when text is well-formed UTF-8 (no overlong forms, nothing above U+10FFFF).
bool IsValidUtf8(const std::string& text);
