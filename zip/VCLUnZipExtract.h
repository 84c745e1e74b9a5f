// Extraction by the archive reader: one entry's data decrypted, decoded, checked and written,
// and a plain function that extracts a whole archive for the command-line tool.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Exceptions.h"

class TStream;
class TZipHeaderInfo;
class TInflater;

namespace msg {
constexpr const char* UnknownMethod = "Unknown Compression Method";
constexpr const char* UnknownMethodCaption = "Zip Error";
constexpr const char* PrematureEnd = "Premature end of file reached";
constexpr const char* InflateOutOfMemory = "*** inflate out of memory ***";
constexpr const char* InflateOutOfMemoryCaption = "Error";
}  // namespace msg

// The reader's fatal errors ("Premature end of file reached").
class EFatalZipError : public Exception {
public:
  using Exception::Exception;
};

// What became of one entry.
enum class TExtractResult {
  Extracted,      // written, CRC-32 right
  WrongPassword,  // the check byte of the encryption header did not match: nothing written
  BadCrc,         // written, then deleted: the CRC-32 of the output differs
  BadName,        // a name that would leave the destination folder: nothing written
  TooLong,        // the data decodes to more than the declared size: stopped there, deleted
};

// Decodes entries of one archive; allocates its buffers and its inflater once.
class TEntryExtractor {
public:
  TEntryExtractor();
  ~TEntryExtractor();

  // Called with the length of every block written to the output file.
  std::function<void(size_t written)> OnWritten;
  // Called at every refill of the input buffer.
  std::function<void()> OnRefill;
  // Shows the reader's message boxes ("Unknown Compression Method", ...).
  std::function<void(const std::string& caption, const std::string& text)> OnMessage;

  // Extracts entry (its local header at entry.RelativeOffset of archive) to outPath,
  // replacing any file of that name (a link there is replaced, never followed). The file gets
  // the entry's DOS time stamp. Output beyond the entry's declared size is never written: the
  // entry ends there as TooLong and its partial file is deleted. Raises EFatalZipError "Premature end of file reached" when the
  // archive ends inside the entry's data (the partial output is deleted), EFCreateError when
  // the output cannot be created, EInflateError on damaged Deflate data.
  TExtractResult Extract(TStream& archive, const TZipHeaderInfo& entry, const std::string& outPath,
                         const std::string& password);

private:
  std::vector<uint8_t> FInput;
  std::unique_ptr<TInflater> FInflater;
};

// Output path of an entry below destDir: the bare file name, or with recreateDirs the stored
// folder and the name. "" when the name is empty, ".", "..", absolute or climbs out with "..".
std::string SafeOutputPath(const std::string& destDir, const std::string& directory,
                           const std::string& fileName, bool recreateDirs);

// The simple face for tools: extracts the entries of zipName whose bare names match one of
// patterns (all when patterns is empty) into destDir, with password; recreateDirs keeps the
// stored folders. Returns the number of entries extracted; the reader's exceptions pass on.
int ExtractArchive(const std::string& zipName, const std::string& destDir, const std::string& password,
                   const std::vector<std::string>& patterns = {}, bool recreateDirs = false);
