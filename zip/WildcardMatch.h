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
