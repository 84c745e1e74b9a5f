// inkzip: the command-line face of the zip subsystem: create (or update) an archive, list it.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "base/DosTime.h"
#include "base/Exceptions.h"
#include "base/FileSystem.h"
#include "base/Paths.h"
#include "base/Notify.h"
#include "zip/EntryName.h"
#include "zip/VCLZip.h"
#if __has_include("zip/VCLUnZipExtract.h")
#include <cstdlib>

#include "platform/TempFiles.h"
#include "zip/VCLUnZipExtract.h"
// Set only when the extraction header exists; it decides, in main and in the help text, whether
// test and extract run or report themselves unavailable.
#define INKZIP_EXTRACTION 1
#endif

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const char* const kUsage =
    "Usage:\n"
    "  inkzip create [-0..-9] [-P PASSWORD] [-j N] [-r] [--paths] [--root DIR] [--progress]\n"
    "                ARCHIVE NAME|PATTERN...\n"
    "  inkzip list ARCHIVE\n"
    "  inkzip test [-P PASSWORD] ARCHIVE\n"
    "  inkzip extract [-P PASSWORD] ARCHIVE DIR\n"
    "  inkzip --help\n"
    "\n"
    "create   adds the named files to ARCHIVE (an existing archive is updated: an entry is\n"
    "         replaced by a newer file of the same name). A PATTERN (with * ? [ ]) is\n"
    "         searched in its own folder, or in --root DIR (default: the current folder);\n"
    "         a folder NAME stands for every file in it. Quote patterns for the shell.\n"
    "  -0..-9       compression level (default 6; 9 packs best)\n"
    "  -P PASSWORD  encrypt every entry (traditional PKWARE encryption)\n"
    "  -j N         compress on N threads (default: one per core; 1: the calling thread\n"
    "               alone); the archive's bytes are the same whatever N\n"
    "  -r           patterns also search subfolders\n"
    "  --paths      store each file's folder with its name (default: the bare name)\n"
    "  --root DIR   folder searched by patterns that name no folder\n"
    "  --progress   print every change of the total percentage with a timestamp\n"
    "list     one line per entry: uncompressed and compressed size, method, E when\n"
    "         encrypted, CRC-32, date and time, name\n"
    "test     decrypts, decodes and checks every entry (-P: the password)\n"
    "extract  writes every entry below DIR, keeping the stored folders\n"
    "\n"
    "Exit status: 0 on success, 1 when the operation failed, 2 on a usage error.\n";

struct TUsageError {
  std::string Text;
};

// Every message to stderr goes through here with the "inkzip: " prefix, warnings included.
void Fail(const std::string& text) { std::cerr << "inkzip: " << text << "\n"; }

// Notices of the encoder go to stderr.
class TStderrNotifier : public TNotifier {
public:
  // Encoder notices are printed as they come and do not change the exit status.
  void ShowMessage(const std::string& text) override { Fail(text); }
};

struct TCreateOptions {
  int Level = 6;
  std::string Password;
  bool Recurse = false;
  bool Paths = false;
  std::string Root = ".";
  bool Progress = false;
  int Workers = 0;  // 0: one per core
  std::string Archive;
  std::vector<std::string> Names;
};

// Options and names may be mixed in any order; "--" makes every later argument a name, and "-"
// alone or an empty argument is a name too. A two-character option with a digit, "-0" to "-9",
// sets the level.
TCreateOptions ParseCreate(const std::vector<std::string>& args) {
  TCreateOptions o;
  std::vector<std::string> positional;
  bool optionsDone = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](const char* option) {
      if (i + 1 >= args.size()) throw TUsageError{std::string(option) + " needs a value"};
      return args[++i];
    };
    if (optionsDone || a.empty() || a[0] != '-' || a == "-") positional.push_back(a);
    else if (a == "--") optionsDone = true;
    else if (a.size() == 2 && a[1] >= '0' && a[1] <= '9') o.Level = a[1] - '0';
    else if (a == "-P") o.Password = value("-P");
    else if (a == "-j") {
      // ParseWorkers decides what -j accepts; on refusal the error text gives the range 1 to 256.
      if (!TEntryPrefetch::ParseWorkers(value("-j"), o.Workers)) throw TUsageError{"-j needs a number from 1 to 256"};
    } else if (a == "-r") o.Recurse = true;
    else if (a == "--paths") o.Paths = true;
    else if (a == "--root") o.Root = value("--root");
    else if (a == "--progress") o.Progress = true;
    else throw TUsageError{"unknown option " + a};
  }
  // The first positional argument is the archive, so at least two are needed, e.g. "create out.zip
  // a.txt".
  if (positional.size() < 2) throw TUsageError{"create needs an archive and at least one name"};
  o.Archive = positional[0];
  o.Names.assign(positional.begin() + 1, positional.end());
  return o;
}

bool IsPattern(const std::string& s) { return s.find_first_of("*?[]") != std::string::npos; }

// Entries that the archive's directory lists but whose data is not there, as printed.
std::vector<std::string> MissingNames(const TVCLUnZip& unzip) {
  std::vector<std::string> names;
  for (const std::string& stored : unzip.MissingEntries())
    names.push_back(stored.empty() ? std::string("(an entry whose header is damaged)") : DecodeEntryName(0, stored));
  return names;
}
constexpr const char* kMissingData = "its data is missing from the archive";
constexpr const char* kNotRegular = "not a regular file, or a link that leads out of its folder";

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int Create(const std::vector<std::string>& args) {
  const TCreateOptions o = ParseCreate(args);
  TVCLZip zip;
  TStderrNotifier notifier;
  zip.Notifier = &notifier;
  zip.PackLevel = o.Level;
  zip.Workers = o.Workers;
  zip.Password = o.Password;
  zip.Recurse = o.Recurse;
  zip.StorePaths = o.Paths;
  zip.RootDir = o.Root;
  zip.OverwriteMode = Always;
  zip.RetainAttributes = false;
  for (const auto& name : o.Names) {
    if (IsPattern(name)) zip.FilesList.Add(name);
    else if (DirectoryExists(name)) zip.FilesList.Add(IncludeTrailingPathDelimiter(name) + "*");
    else if (FileExists(name)) zip.FilesList.Add(name);
    else throw EFOpenError(name);  // nothing is written when a named file is missing
  }
  zip.SetZipName(o.Archive);

  const auto start = std::chrono::steady_clock::now();
  // The \r percentage display is used only when stderr is a terminal, so redirected output gets no
  // carriage returns.
  const bool terminal = isatty(STDERR_FILENO) != 0;
  int lastPercent = -1;
  zip.OnTotalPercentDone = [&](TObject&, int percent) {
    // The callback may report the same percentage more than once; only changes are printed.
    if (percent == lastPercent) return;
    lastPercent = percent;
    if (o.Progress) std::fprintf(stderr, "%9.3f s %3d%%\n", Seconds(start), percent);
    else if (terminal) std::fprintf(stderr, "\r%3d%%", percent);
  };
  int unreadable = 0;
  zip.OnSkippingFile = [&](TObject&, TSkipReason reason, int index) {
    switch (reason) {
      // For srNoOverwrite the index refers to an archive entry; for the other reasons it indexes
      // FilesList.
      case srNoOverwrite:
        Fail("warning: a file was skipped: the name " + zip.Entry(index).StoredName() + " is already taken");
        break;
      case srFileOpenError:
        // Only unreadable files are counted; they are the one kind of skip that makes the exit
        // status 1, the others stay warnings.
        ++unreadable;
        Fail("warning: " + zip.FilesList[index] + " was skipped: it cannot be read");
        break;
      default:
        Fail("warning: " + zip.FilesList[index] + " was skipped: " + kNotRegular);
        break;
    }
  };
  zip.OnNoSuchFile = [](TObject&, const std::string& name) { Fail("warning: no such file: " + name); };

  int added;
  try {
    added = zip.Zip();
  } catch (...) {
    // Ends the \r percentage line before the exception propagates, so main's message starts on its
    // own line.
    if (terminal && !o.Progress && lastPercent >= 0) std::fprintf(stderr, "\n");
    throw;
  }
  if (terminal && !o.Progress && lastPercent >= 0) std::fprintf(stderr, "\n");
  // The summary goes to stderr only on a terminal or with --progress, keeping redirected runs
  // quiet on success.
  if (terminal || o.Progress)
    std::fprintf(stderr, "%d file%s added to %s in %.2f s\n", added, added == 1 ? "" : "s",
                 zip.ZipName().c_str(), Seconds(start));
  if (unreadable) {
    Fail(std::to_string(unreadable) + " file" + (unreadable == 1 ? "" : "s") + " could not be read and " +
         (unreadable == 1 ? "is" : "are") + " not in " + zip.ZipName());
    return kExitFailed;
  }
  return kExitOk;
}

// Unpacks an MS-DOS date/time stamp: date in the high 16 bits (year since 1980 in bits 9-15, month
// 5-8, day 0-4), time in the low 16 (hours 11-15, minutes 5-10, seconds halved in 0-4). For
// example 0x00210000 gives "1980-01-01 00:00:00".
std::string DateText(uint32_t stamp) {
  const unsigned date = stamp >> 16, time = stamp & 0xFFFF;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u", 1980 + (date >> 9), (date >> 5) & 15,
                date & 31, time >> 11, (time >> 5) & 63, (time & 31) * 2);
  return buf;
}

int List(const std::vector<std::string>& args) {
  if (args.size() != 1) throw TUsageError{"list needs exactly one archive"};
  // Checked first so a missing archive gives a file-open error before ReadZip.
  if (!FileExists(args[0])) throw EFOpenError(args[0]);
  TVCLUnZip unzip;
  unzip.SetZipName(args[0]);
  unzip.ReadZip();
  for (int i = 0; i < unzip.Count(); ++i) {
    const TZipHeaderInfo& e = unzip.Entry(i);
    // Only the two known method numbers get names; any other method prints "Other".
    const char* method = e.CompressionMethod == kMethodDeflated ? "Deflate"
                         : e.CompressionMethod == kMethodStored ? "Stored"
                                                                : "Other";
    std::printf("%10u %10u %-7s %c %08x %s %s\n", e.UncompressedSize, e.CompressedSize, method,
                e.Encrypted() ? 'E' : '-', e.CRC32, DateText(e.FileDateTime).c_str(),
                DecodeEntryName(e.BitFlag, e.StoredName()).c_str());
  }
  // Entries whose data is missing do not stop the listing but make the exit status 1.
  const std::vector<std::string> missing = MissingNames(unzip);
  for (const std::string& name : missing) Fail("damaged archive: " + name + ": " + kMissingData);
  return missing.empty() ? kExitOk : kExitFailed;
}

#ifdef INKZIP_EXTRACTION
// test and extract: every entry decrypted, decoded and checked; test writes into a scratch
// folder that is removed again. Failing entries are named on stderr; the status is 1 if any.
int Extract(const std::vector<std::string>& args, bool testOnly) {
  std::string password;
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-P") {
      if (i + 1 >= args.size()) throw TUsageError{"-P needs a value"};
      password = args[++i];
    } else if (!args[i].empty() && args[i][0] == '-') {
      throw TUsageError{"unknown option " + args[i]};
    } else {
      positional.push_back(args[i]);
    }
  }
  // test takes only the archive, extract the archive and a destination folder.
  if (positional.size() != (testOnly ? 1u : 2u))
    throw TUsageError{testOnly ? "test needs exactly one archive" : "extract needs an archive and a folder"};
  const std::string archiveName = positional[0];
  if (!FileExists(archiveName)) throw EFOpenError(archiveName);

  std::string dest;
  // The destructor removes the scratch folder on every way out of Extract, exceptions included;
  // for extract Dir stays empty and nothing is removed.
  struct TScratch {
    std::string Dir;
    ~TScratch() {
      if (!Dir.empty()) RemoveDir(Dir);
    }
  } scratch;
  if (testOnly) {
    // mkdtemp replaces the trailing XXXXXX with a unique suffix and creates the folder.
    std::string templ = GetTempDir() + "inkzip-test-XXXXXX";
    if (!mkdtemp(templ.data())) throw EFCreateError(templ);
    dest = scratch.Dir = templ;
  } else {
    dest = positional[1];
    if (!DirectoryExists(dest) && !ForceDirectories(dest)) throw EFCreateError(dest);
  }

  TVCLUnZip unzip;
  unzip.SetZipName(archiveName);
  unzip.KeepZipOpen = true;
  unzip.ReadZip();
  TEntryExtractor extractor;
  extractor.OnMessage = [](const std::string& caption, const std::string& text) { Fail(caption + ": " + text); };
  int failed = 0;
  const TSortedZip& files = *unzip.Files();
  for (int i = 0; i < files.Count(); ++i) {
    const TZipHeaderInfo& e = files.Item(i);
    const TEntryName decoded = DecodedNameOf(e);
    const std::string name = decoded.Directory + decoded.FileName;
    // test writes every entry to the same file dest/entry and deletes it after checking, so at
    // most one entry's data sits on disk at a time; for extract, SafeOutputPath returns an empty
    // path for names it refuses.
    std::string path =
        testOnly ? dest + "/entry" : SafeOutputPath(dest, decoded.Directory, decoded.FileName, true);
    const char* problem = nullptr;
    if (path.empty()) {
      problem = "unsafe name, not written";
    } else if (e.FileName.empty()) {
      if (!testOnly) ForceDirectories(path);  // a folder entry
    } else {
      if (!testOnly) ForceDirectories(ExtractFileDir(path));
      // Each listed result other than Extracted sets problem, so the entry is counted as failed
      // and printed with FAILED.
      switch (extractor.Extract(unzip.ZipStream(), e, path, password)) {
        case TExtractResult::Extracted: break;
        case TExtractResult::WrongPassword: problem = "wrong password"; break;
        case TExtractResult::BadCrc: problem = "CRC-32 error"; break;
        case TExtractResult::BadName: problem = "unsafe name, not written"; break;
        case TExtractResult::TooLong: problem = "data longer than its declared size, not kept"; break;
      }
      if (testOnly) DeleteFile(path);
    }
    if (problem) {
      ++failed;
      std::printf("FAILED  %s: %s\n", name.c_str(), problem);
    } else {
      std::printf("%s  %s\n", testOnly ? "OK" : "extracted", name.c_str());
    }
  }
  // Entries whose data is missing count as failures and into the total: with 3 readable entries,
  // one of them bad, and 1 missing, the message is "2 of 4 entries failed".
  const std::vector<std::string> missing = MissingNames(unzip);
  for (const std::string& name : missing) std::printf("FAILED  %s: %s\n", name.c_str(), kMissingData);
  failed += int(missing.size());
  if (failed) {
    Fail(std::to_string(failed) + " of " + std::to_string(files.Count() + int(missing.size())) + " entries failed");
    return kExitFailed;
  }
  return kExitOk;
}
#else
// Returns status 1, not the usage status, since the command itself is a valid one.
int NotAvailable(const std::string& command) {
  Fail(command + " is not available yet: this build of inkzip has no extraction");
  return kExitFailed;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.empty()) throw TUsageError{"no command given"};
    const std::string command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // "help" is accepted as a command besides the two options.
    if (command == "--help" || command == "-h" || command == "help") {
      std::cout << kUsage;
#ifndef INKZIP_EXTRACTION
    std::cout << "\ntest and extract are not available yet: this build has no extraction.\n";
#endif
      return kExitOk;
    }
    if (command == "create") return Create(rest);
    if (command == "list") return List(rest);
#ifdef INKZIP_EXTRACTION
    if (command == "test") return Extract(rest, true);
    if (command == "extract") return Extract(rest, false);
#else
    if (command == "test" || command == "extract") return NotAvailable(command);
#endif
    // Any other first argument is a usage error, which the handler below turns into status 2.
    throw TUsageError{"unknown command " + command};
  } catch (const TUsageError& e) {
    Fail(e.Text + " (see inkzip --help)");
    return kExitUsage;
  } catch (const std::exception& e) {
    Fail(e.what());
    return kExitFailed;
  }
}
