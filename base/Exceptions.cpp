// Message formatting and the exceptions whose message is built from arguments.
#include "base/Exceptions.h"

#include <cstring>

std::string Format(const std::string& templ, std::initializer_list<std::string> args) {
  std::string out;
  auto arg = args.begin();
  for (size_t i = 0; i < templ.size(); ++i) {
    char c = templ[i];
    // A % as the last character is copied as it is.
    if (c == '%' && i + 1 < templ.size()) {
      char d = templ[i + 1];
      if (d == '%') { out += '%'; ++i; continue; }
      // Each directive takes the next argument as text, whatever its letter; when arguments run
      // out or the letter is unknown, the % is copied and the next character follows on the next
      // pass.
      if (std::strchr("sdux", d) && arg != args.end()) { out += *arg++; ++i; continue; }
    }
    out += c;
  }
  return out;
}

std::string IntToStr(long long value) { return std::to_string(value); }

EFOpenError::EFOpenError(const std::string& path) : EStreamError(Format(msg::FOpenError, {path})) {}
EFCreateError::EFCreateError(const std::string& path)
    : EStreamError(Format(msg::FCreateError, {path})) {}

EInvalidFileName::EInvalidFileName(const std::string& name)
    : EListError(Format(msg::InvalidFileName, {name})) {}

// The code fills the %d of InOutError; what, when not empty, follows after ": ".
EInOutError::EInOutError(int errorCode, const std::string& what)
    : Exception(Format(msg::InOutError, {IntToStr(errorCode)}) +
                (what.empty() ? std::string() : ": " + what)),
      ErrorCode(errorCode) {}
