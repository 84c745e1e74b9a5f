// The exception hierarchy of the runtime, with the framework's own (French) messages.
#pragma once
#include <stdexcept>
#include <string>

// Root of every error the system raises; what() is the text shown to the user.
class Exception : public std::runtime_error {
public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// Printf-like formatting of message templates: %s, %d, %u, %x and %% are understood.
// Arguments are consumed in order; a missing argument leaves the directive as it is.
std::string Format(const std::string& templ, std::initializer_list<std::string> args);
std::string IntToStr(long long value);

class EListError : public Exception { using Exception::Exception; };
class EStreamError : public Exception { using Exception::Exception; };
class EReadError : public EStreamError { using EStreamError::EStreamError; };
class EWriteError : public EStreamError { using EStreamError::EStreamError; };
class EUserCanceled : public Exception { using Exception::Exception; };
class EConvertError : public Exception { using Exception::Exception; };
class EOutOfResources : public Exception { using Exception::Exception; };
// A character that the Windows-1252 code page cannot hold.
class ECodePageError : public Exception { using Exception::Exception; };

// "Ne peut ouvrir le fichier %s"
class EFOpenError : public EStreamError {
public:
  explicit EFOpenError(const std::string& path);
};
// "Ne peut créer le fichier %s"
class EFCreateError : public EStreamError {
public:
  explicit EFCreateError(const std::string& path);
};

// "Nom de fichier incorrect - %s": a file list holds no entry of that name.
class EInvalidFileName : public EListError {
public:
  explicit EInvalidFileName(const std::string& name);
};

// The run-time's input/output error: an operating-system error code with its text.
class EInOutError : public Exception {
public:
  EInOutError(int errorCode, const std::string& what);
  int ErrorCode;
};

// Message templates of the framework, in one place.
namespace msg {
constexpr const char* FOpenError = "Ne peut ouvrir le fichier %s";
constexpr const char* FCreateError = "Ne peut créer le fichier %s";
constexpr const char* ReadError = "Erreur de lecture du flux";
constexpr const char* WriteError = "Erreur d'écriture du flux";
constexpr const char* InOutError = "Erreur E/S %d";
constexpr const char* ListIndexError = "Index de liste hors limites (%d)";
constexpr const char* ListCapacityError = "Capacité de la liste hors limites (%d)";
constexpr const char* InvalidFileName = "Nom de fichier incorrect - %s";
constexpr const char* CodePageError =
    "The character U+%s cannot be written in the Windows-1252 code page";
}  // namespace msg
