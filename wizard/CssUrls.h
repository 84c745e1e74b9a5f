// The addresses a style sheet refers to: url(...) values and @import strings, found by a small
// CSS tokenizer that knows strings, comments and escapes.
#pragma once
#include <string>
#include <vector>

struct TCssUrl {
  std::string Url;  // escapes resolved, as the browser reads it
  int Line = 0;     // where url( or the @import string starts
};

// The url(...) values (quoted or not) and the strings of @import rules of css, in order.
// firstLine is the line number of css's first character; a line ends at LF, CR LF or a lone
// CR. Text in comments and in other strings is never taken for a url; a url( that is not
// closed (end of input) still yields what it holds. Never fails: any bytes are accepted.
std::vector<TCssUrl> FindCssUrls(const std::string& css, int firstLine = 1);
