// The "drives" of the directory tree: the mounted file systems a user works with, read from
// /proc/self/mountinfo, and the folder listing with the attributes the tree filters on.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What kind of place a drive is; it decides the drive's icon and whether the tree may look
// into it before the user opens it.
enum class TDriveKind {
  Root,       // the file system root "/"
  Home,       // the user's home folder
  Fixed,      // a local disk (or RAM file system) mounted under /mnt, /media or /run/media
  Removable,  // a medium mounted under /media or /run/media
  CdRom,      // an optical medium (iso9660, udf)
  Network,    // a network file system
};

struct TDrive {
  std::string Root;         // absolute, with a trailing "/"
  std::string DisplayName;  // "File System", the home folder's name, the medium's label...
  TDriveKind Kind = TDriveKind::Fixed;
  bool operator==(const TDrive& o) const {
    return Root == o.Root && DisplayName == o.DisplayName && Kind == o.Kind;
  }
};

// One line of /proc/self/mountinfo: the fields the drive list needs, "\ooo" escapes decoded.
struct TMountEntry {
  std::string MountPoint, FsType, Source;
};

// Parses the text of a mountinfo file; lines it cannot read are skipped.
std::vector<TMountEntry> ParseMountInfo(const std::string& text);

// The drives to show: "/" first, then the home folder (when it is not "/"), then the user's
// mounts sorted by mount point. Pseudo file systems are never listed; network file systems
// only when allowNetwork. A mount point listed twice counts once (the later mount hides the
// earlier one).
std::vector<TDrive> UserDrives(const std::vector<TMountEntry>& mounts, const std::string& home,
                               bool allowNetwork);

// Whether a file system type is a network one (nfs, cifs, sshfs, davfs...).
bool IsNetworkFsType(const std::string& fsType);
// The host part of a network mount's source ("//host/share", "host:/path", "user@host:path",
// "https://host/path"); "" when it names none.
std::string NetworkHost(const std::string& source);

// File attribute bits of a folder, as the directory tree filters them. Linux has no system
// and no archive attribute: they are never set by the system listing.
enum : uint32_t {
  faReadOnly = 0x01,   // the user may not write into it
  faHidden = 0x02,     // its name starts with "."
  faSysFile = 0x04,
  faDirectory = 0x10,
  faArchive = 0x20,
};

struct TSubDir {
  std::string Name;
  uint32_t Attr = faDirectory;
};

// The file system as the directory tree reads it. Tests put their own in its place.
class TDriveSource {
public:
  virtual ~TDriveSource() = default;
  // The drives, as UserDrives gives them. Raises EInOutError when they cannot be read.
  virtual std::vector<TDrive> Drives(bool allowNetwork) = 0;
  // Calls each for every sub-folder of folder (links to folders included, "." and ".." not),
  // in the file system's order, until it returns false. Returns false when the folder could
  // not be listed (whole or in part).
  virtual bool EnumSubDirs(const std::string& folder,
                           const std::function<bool(const TSubDir&)>& each) = 0;
  // Whether a drive can be read now: its file system answers and its root lists an entry.
  virtual bool DriveReady(const std::string& root) = 0;
  virtual bool IsDirectory(const std::string& path) = 0;
};

// The real one: mounts from a mountinfo file, home from $HOME (else the password database).
class TSystemDrives : public TDriveSource {
public:
  explicit TSystemDrives(std::string mountInfoPath = "/proc/self/mountinfo",
                         std::string home = std::string());
  std::vector<TDrive> Drives(bool allowNetwork) override;
  bool EnumSubDirs(const std::string& folder,
                   const std::function<bool(const TSubDir&)>& each) override;
  bool DriveReady(const std::string& root) override;
  bool IsDirectory(const std::string& path) override;

private:
  std::string FMountInfoPath;
  std::string FHome;
};

// The user's home folder: $HOME, else the password database's entry, else "".
std::string HomeFolder();
