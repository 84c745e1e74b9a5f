// Files and folders of the operating system: the one place of base/ that calls POSIX (file
// calls through the table of base/FileOps.h).
// Paths are UTF-8 and use "/" as the separator.
#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

// Open modes and sharing flags of the framework's file streams. Linux has no mandatory
// sharing; the share flags are accepted and otherwise ignored (files are never locked).
enum : uint16_t {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareCompat = 0x0000,
  fmShareExclusive = 0x0010,
  fmShareDenyWrite = 0x0020,
  fmShareDenyRead = 0x0030,
  fmShareDenyNone = 0x0040,
  fmCreate = 0xFFFF,  // create or truncate, read and write
};

using THandle = int;
constexpr THandle INVALID_HANDLE_VALUE = -1;

// Low-level file handles; -1 on failure with errno set, like the run-time's FileOpen.
THandle FileOpen(const std::string& path, uint16_t mode);
THandle FileCreate(const std::string& path, unsigned permissions = 0644);
// Creates a new file only if nothing of that name exists (O_EXCL, links not followed).
THandle FileCreateExclusive(const std::string& path, unsigned permissions = 0600);
long long FileRead(THandle h, void* buf, size_t count);   // -1 on error
long long FileWrite(THandle h, const void* buf, size_t count);
long long FileSeek(THandle h, long long offset, int origin);  // 0 begin, 1 current, 2 end
bool FileTruncate(THandle h, long long size);
// Closes the handle (it is released either way); false with errno set when the system reports
// that written bytes may be lost. Writers must treat that as a failed write.
bool FileClose(THandle h);

// Exclusive creation under generated names: nameOf(0), nameOf(1), ... are tried in turn, at
// most tries of them. A name that is taken (by anything, links included: nothing existing is
// followed or reused) is skipped; any other failure ends the search. path receives the last
// name tried. Files are created empty and open for reading and writing; INVALID_HANDLE_VALUE
// or false on failure, with errno set (EEXIST when every name was taken).
THandle CreateFirstFreeFile(const std::function<std::string(unsigned)>& nameOf, unsigned tries,
                            unsigned permissions, std::string& path);
bool CreateFirstFreeFolder(const std::function<std::string(unsigned)>& nameOf, unsigned tries,
                           unsigned permissions, std::string& path);

bool FileExists(const std::string& path);       // a regular file (links followed)
bool DirectoryExists(const std::string& path);  // a folder (links followed)
bool DeleteFile(const std::string& path);       // false when it could not be removed
bool RemoveDir(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to);
bool CreateDir(const std::string& path, unsigned permissions = 0755);
// Creates the folder and its missing parents.
bool ForceDirectories(const std::string& path);
long long FileSizeOf(const std::string& path);  // -1 when missing

// Modification time of a file (seconds since the epoch), -1 when missing.
time_t FileAge(const std::string& path);
bool FileSetAge(const std::string& path, time_t mtime);
time_t FileGetDateByHandle(THandle h);
// Permission bits (mode & 07777), -1 when missing.
int FileGetMode(const std::string& path);
bool FileSetMode(const std::string& path, unsigned mode);

std::string GetCurrentDir();
// Raises EInOutError when the folder cannot be entered.
void ChDir(const std::string& path);

// One entry of a folder listing.
struct TDirEntry {
  std::string Name;
  bool IsDirectory = false;
  long long Size = 0;
  time_t Time = 0;
};
// The entries of a folder in the order the file system gives them, without "." and "..".
// Returns false when the folder cannot be listed.
bool ListDirectory(const std::string& folder, std::vector<TDirEntry>& out);

// The text of an errno value (strerror).
std::string SysErrorMessage(int err);
int LastError();
// Free bytes of the file system that holds path, -1 when unknown.
long long DiskFree(const std::string& path);
