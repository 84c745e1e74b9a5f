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
// True when every byte is below 0x80.
bool IsAscii(const std::string& text);
// Bytes of a text whose encoding is not recorded: taken as UTF-8 when they are valid UTF-8
// (ASCII reads the same either way; Windows-1252 text with accents is practically never valid
// UTF-8), else as Windows-1252.
std::string Utf8OrCp1252ToUtf8(const std::string& bytes);
