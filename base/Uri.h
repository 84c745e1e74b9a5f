// Percent-encoding of paths in addresses (RFC 3986) and "file:" addresses of local files
// (RFC 8089).
#pragma once
#include <string>

// Every byte of path except the unreserved characters (letters, digits, "-", ".", "_", "~")
// and "/" written as "%XX" (upper-case hex): spaces, "#", "%", "?" and the bytes of non-ASCII
// UTF-8 characters included.
std::string PercentEncodePath(const std::string& path);
// "%XX" sequences back to their bytes. False (out unspecified) for a "%" not followed by two
// hex digits.
bool PercentDecode(const std::string& text, std::string& out);
// "file://" + the encoded absolute path.
std::string FileUrl(const std::string& absolutePath);
