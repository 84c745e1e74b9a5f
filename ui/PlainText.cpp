// Escaping of label texts.
#include "ui/PlainText.h"

// With shortcuts "a@b & c" becomes "a@@b && c".
std::string PlainLabel(const std::string& text, bool withShortcuts) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    out += c;
    if (c == '@' || (withShortcuts && c == '&')) out += c;
  }
  return out;
}
