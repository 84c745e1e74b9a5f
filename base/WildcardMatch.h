// Case-insensitive wildcard matching of file names.
#pragma once
#include <string>

// True when name matches pattern, ignoring letter case (ASCII and Latin-1 letters).
//   *      any run of characters, including none
//   ?      exactly one character
//   [...]  one character of the set: characters and ranges such as a-z; a set starting
//          with ! or ^ matches one character that is not in it
// Any other character matches itself. A malformed set ("[]", a range without its upper end
// such as "[a-" or "[a-]", a missing "]") makes the match fail. Both texts are UTF-8 and are
// compared character by character, so ? and sets take one whole character.
bool WildcardMatch(const std::string& pattern, const std::string& name);

// True when a file name matches one of the ";"-separated patterns of a file-list mask such as
// "*.htm;*.html" (blanks around a pattern ignored). A name without extension is tested with a
// "." appended, so "*.*" matches every name, as file lists and the file search expect.
bool MatchesMask(const std::string& name, const std::string& mask);
