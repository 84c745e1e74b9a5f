// inkembed: the embedded file store from the command line. Writes the "FileData" payload of a
// file (plain or compressed), restores a file from a payload, and writes the form description
// of a form holding one embedded file (how the programs' start and about forms are built).
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "base/FileSystem.h"
#include "base/FormDescription.h"
#include "base/Streams.h"
#include "embed/FileSrc.h"

namespace {
// Printed for --help; the exit statuses it lists are the ones main returns: 0 from Run, 1 for any
// std::exception, 2 for a TUsageError.
const char* const kUsage =
    "Usage:\n"
    "  inkembed store [--compress] INPUT PAYLOAD\n"
    "      write the \"FileData\" payload of INPUT (compressed: the \"PMCS10\" container)\n"
    "  inkembed restore [--compress] PAYLOAD OUTPUT\n"
    "      restore the file held by PAYLOAD (--compress when it was stored compressed)\n"
    "  inkembed form [--compress] [--extension EXT] [--label TEXT] FORMCLASS COMPONENT INPUT OUTPUT\n"
    "      write the form description of a form of class FORMCLASS (named FORMCLASS without\n"
    "      its leading \"T\") that owns one embedded file store COMPONENT holding INPUT\n"
    "      (Store on); EXT defaults to INPUT's extension\n"
    "  inkembed --help\n"
    "Exit status: 0 on success, 1 on failure, 2 on wrong usage.\n";

// Has no base class, so main's std::exception handler never catches it; only the first handler,
// which returns 2, does.
struct TUsageError {
  std::string Message;
};

// A form of any class name, for writing descriptions.
class TNamedForm : public TComponent {
public:
  // ClassName returns the given name, so the saved description names FORMCLASS as the form's
  // class.
  explicit TNamedForm(std::string className) : FClassName(std::move(className)) {}
  std::string ClassName() const override { return FClassName; }

private:
  std::string FClassName;
};

// Writes bytes to path, removing a partly written file on failure.
void WriteOutput(const std::string& path, const std::vector<uint8_t>& bytes) {
  try {
    WriteFileBytes(path, bytes);
  } catch (...) {
    // A failed write deletes the output path and rethrows the same exception for main to report.
    DeleteFile(path);
    throw;
  }
}

void Store(bool compress, const std::string& input, const std::string& payload) {
  TFileSource fs;
  fs.SetName("fs");
  fs.SetFileName(input);
  fs.SetCompress(compress);
  TMemoryStream data;
  // WriteFileData produces the payload bytes of INPUT, compressed when SetCompress was given true.
  fs.WriteFileData(data);
  WriteOutput(payload, data.Bytes());
}

void Restore(bool compress, const std::string& payload, const std::string& output) {
  TMemoryStream data(ReadFileBytes(payload));
  TFileSource fs;  // restores into its own temporary file, deleted at the end of this scope
  fs.SetCompress(compress);
  const auto& b = data.Bytes();
  // A plain restore of a payload starting with the six bytes "PMCS10" is stopped before reading,
  // with a message naming the option it needs.
  if (!compress && b.size() >= 6 && std::memcmp(b.data(), "PMCS10", 6) == 0)
    throw Exception("The payload is compressed: restore it with --compress");
  fs.ReadFileData(data);
  // Bytes left after ReadFileData mean the payload was not read in the mode it was written in; the
  // message counts them and guesses the other mode, e.g. "stored plain?" when --compress was
  // given.
  if (data.GetPosition() != data.GetSize())
    throw Exception("The payload has " + IntToStr(data.GetSize() - data.GetPosition()) +
                    " bytes past its end (stored " + (compress ? "plain?" : "compressed?") + ")");
  // Copies the restored temporary file to OUTPUT while fs still exists, since that file is deleted
  // when fs goes out of scope.
  WriteOutput(output, ReadFileBytes(fs.GetFileName()));
}

void Form(bool compress, const std::string& ext, bool hasExt, const std::string& label,
          const std::vector<std::string>& args) {
  const std::string& formClass = args[0];
  // FORMCLASS needs at least one character after "T": "TAboutForm" gives the form name
  // "AboutForm", while "T" alone would leave an empty name.
  if (formClass.size() < 2 || formClass[0] != 'T') throw TUsageError{"FORMCLASS must start with \"T\""};
  TNamedForm form(formClass);
  form.SetName(formClass.substr(1));
  // The form is passed as the store's owner, which is how the store becomes part of the form
  // described below.
  auto* fs = new TFileSource(&form);
  fs->SetName(args[1]);
  fs->SetFileName(args[2]);
  // Without --extension no extension is set, leaving the default the usage text gives (INPUT's
  // extension).
  if (hasExt) fs->SetExtension(ext);
  fs->SetDisplayLabel(label);
  fs->SetStore(true);
  fs->SetCompress(compress);
  WriteOutput(args[3], SaveComponentDescription(form));
}

int Run(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) throw TUsageError{"no command given"};
  // --help or -h anywhere, even after a wrong command, prints the usage and returns 0 before
  // anything else is checked.
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    }
  std::string command = args[0];
  bool compress = false, hasExt = false;
  std::string ext, label;
  std::vector<std::string> operands;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the option's value and moves i past it; a missing value is a
    // usage error.
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) throw TUsageError{a + " needs a value"};
      return args[++i];
    };
    // --extension and --label are options only for form; for other commands they fall through to
    // "unknown option". A lone "-" is kept as an operand.
    if (a == "--compress") compress = true;
    else if (a == "--extension" && command == "form") { ext = value(); hasExt = true; }
    else if (a == "--label" && command == "form") label = value();
    else if (a.size() > 1 && a[0] == '-' && a != "--") throw TUsageError{"unknown option " + a};
    else operands.push_back(a);
  }
  // Each command needs an exact number of operands: 2 for store and restore, 4 for form.
  auto need = [&](size_t n) {
    if (operands.size() != n)
      throw TUsageError{command + " takes " + std::to_string(n) + " file arguments, not " +
                        std::to_string(operands.size())};
  };
  if (command == "store") {
    need(2);
    Store(compress, operands[0], operands[1]);
  } else if (command == "restore") {
    need(2);
    Restore(compress, operands[0], operands[1]);
  } else if (command == "form") {
    need(4);
    Form(compress, ext, hasExt, label, operands);
  } else {
    throw TUsageError{"unknown command " + command};
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const TUsageError& e) {
    std::cerr << "inkembed: " << e.Message << " (inkembed --help shows the usage)\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "inkembed: " << e.what() << "\n";
    return 1;
  }
}
