// The drive list of the directory tree (mountinfo parsing, the places a user works with, the
// display names) and the system's folder listing with attributes.
#include "platform/Drives.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "base/Exceptions.h"
#include "base/FileSystem.h"
#include "base/Paths.h"

namespace {

// File systems that are never a place of the user's, wherever they are mounted.
const char* const kPseudoFsTypes[] = {
    "proc",       "sysfs",      "devtmpfs",  "devpts",   "cgroup",   "cgroup2",
    "securityfs", "pstore",     "bpf",       "debugfs",  "tracefs",  "configfs",
    "fusectl",    "mqueue",     "hugetlbfs", "autofs",   "binfmt_misc", "overlay",
    "nsfs",       "efivarfs",   "rpc_pipefs", "selinuxfs", "nfsd",   "fuse.gvfsd-fuse",
    "fuse.portal", "fuse.lxcfs", "fuse.snapfuse", "squashfs",
};
// Mounts of these types become Network drives, at any mount point, but only when allowNetwork is
// set.
const char* const kNetworkFsTypes[] = {
    "nfs",  "nfs4",      "cifs",        "smb3",     "smbfs",     "sshfs",  "fuse.sshfs",
    "davfs", "fuse.davfs2", "fuse.rclone", "fuse.s3fs", "ncpfs", "afs",    "ceph",
    "glusterfs", "fuse.glusterfs",
};
// Under a place prefix these types turn the drive kind into CdRom.
const char* const kOpticalFsTypes[] = {"iso9660", "udf"};
// File systems in memory: a "RAM drive" when mounted in one of the user's places.
const char* const kMemoryFsTypes[] = {"tmpfs", "ramfs"};

// Folders under which mounts are the user's: removable media, then local mounts.
struct TPlace {
  // Ends in "/" and is compared with the mount point after a trailing delimiter has been added to
  // it.
  const char* Prefix;
  TDriveKind Kind;
};
// The first prefix that matches wins; a mount outside all of them, and not on the network, is not
// listed.
const TPlace kPlaces[] = {
    {"/media/", TDriveKind::Removable},
    {"/run/media/", TDriveKind::Removable},
    {"/mnt/", TDriveKind::Fixed},
};

// An exact, case-sensitive match against any entry; N is deduced from the array.
template <size_t N>
bool InTable(const char* const (&table)[N], const std::string& s) {
  return std::any_of(std::begin(table), std::end(table), [&](const char* t) { return s == t; });
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// mountinfo writes space, tab, newline and backslash in paths as "\ooo".
std::string DecodeOctal(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Only three octal digits with a first digit of 0 to 3 are decoded, which keeps the value at
    // 255 or below. Example: "\040" gives 4*8 = 32, a space. Any other backslash is copied.
    if (s[i] == '\\' && i + 3 < s.size()) {
      const char a = s[i + 1], b = s[i + 2], c = s[i + 3];
      if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        out += char((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
        i += 3;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// The trailing delimiter is removed first, so "/media/usb/" gives "usb".
std::string LastName(const std::string& folder) {
  return ExtractFileName(ExcludeTrailingPathDelimiter(folder));
}

// Reads in 16 KiB chunks until FileRead returns 0, instead of trusting a file size. On a read
// error the handle is closed before the EInOutError naming the path is thrown.
std::string ReadWholeFile(const std::string& path) {
  const THandle h = FileOpen(path, fmOpenRead);
  if (h == INVALID_HANDLE_VALUE) {
    const int err = LastError();
    throw EInOutError(err, SysErrorMessage(err) + " (" + path + ")");
  }
  std::string text;
  char buf[16384];
  for (;;) {
    const long long n = FileRead(h, buf, sizeof buf);
    if (n < 0) {
      const int err = LastError();
      FileClose(h);
      throw EInOutError(err, SysErrorMessage(err) + " (" + path + ")");
    }
    if (n == 0) break;
    text.append(buf, size_t(n));
  }
  FileClose(h);
  return text;
}

}  // namespace

// The separator is the first field equal to "-", with at least six fields before it and two after
// it; any other line is skipped. Example: "29 1 8:1 / /media/usb rw shared:1 - vfat /dev/sdb1 rw"
// gives "/media/usb", "vfat" and "/dev/sdb1".
std::vector<TMountEntry> ParseMountInfo(const std::string& text) {
  std::vector<TMountEntry> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // id parent major:minor root mount-point options [optional...] - fstype source super
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string w; fields >> w;) f.push_back(w);
    const auto dash = std::find(f.begin(), f.end(), "-");
    if (f.size() < 5 || dash == f.end() || dash - f.begin() < 6 || f.end() - dash < 3) continue;
    TMountEntry e;
    e.MountPoint = DecodeOctal(f[4]);
    e.FsType = *(dash + 1);
    e.Source = DecodeOctal(*(dash + 2));
    out.push_back(std::move(e));
  }
  return out;
}

bool IsNetworkFsType(const std::string& fsType) { return InTable(kNetworkFsTypes, fsType); }

std::string NetworkHost(const std::string& source) {
  std::string s = source;
  std::replace(s.begin(), s.end(), '\\', '/');
  std::string rest;
  const size_t scheme = s.find("://");
  if (StartsWith(s, "//"))
    rest = s.substr(2);  // //host/share
  else if (scheme != std::string::npos && scheme > 0)
    rest = s.substr(scheme + 3);  // https://host/path
  else if (s.find(':') != std::string::npos && s[0] != '/')
    rest = s;  // [user@]host:path
  else
    return "";
  rest = rest.substr(0, rest.find('/'));
  if (const size_t at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
  if (!rest.empty() && rest[0] == '[') return rest.substr(1, rest.find(']') - 1);  // [::1]
  return rest.substr(0, rest.find(':'));                                            // host:port
}

// The result always starts with "/" as "File System", then home (unless empty or "/"), then the
// kept mounts in ascending mount-point order.
std::vector<TDrive> UserDrives(const std::vector<TMountEntry>& mounts, const std::string& home,
                               bool allowNetwork) {
  std::vector<TDrive> drives{{"/", "File System", TDriveKind::Root}};
  const std::string homeRoot = home.empty() ? "" : IncludeTrailingPathDelimiter(home);
  if (!homeRoot.empty() && homeRoot != "/")
    drives.push_back({homeRoot, LastName(homeRoot), TDriveKind::Home});

  // The last mount on a mount point is the one seen there.
  std::map<std::string, TDrive> byRoot;
  for (const TMountEntry& m : mounts) {
    const std::string root = IncludeTrailingPathDelimiter(m.MountPoint);
    if (root.empty() || root[0] != '/') continue;
    // The erase comes before the filters, so a later mount on the same point hides an earlier
    // drive even when the later mount itself is not listed.
    byRoot.erase(root);
    if (root == "/" || root == homeRoot || InTable(kPseudoFsTypes, m.FsType)) continue;
    if (IsNetworkFsType(m.FsType)) {
      if (!allowNetwork) continue;
      const std::string host = NetworkHost(m.Source);
      // Example: "/mnt/share/" with source "//nas/files" is named "share on nas".
      byRoot[root] = {root, LastName(root) + (host.empty() ? "" : " on " + host),
                      TDriveKind::Network};
      continue;
    }
    for (const TPlace& p : kPlaces) {
      // The prefix folder itself is no drive: "/mnt/" is skipped, while "/mnt/usb/" is kept.
      if (!StartsWith(root, p.Prefix) || root.size() == std::strlen(p.Prefix)) continue;
      TDriveKind kind = p.Kind;
      if (InTable(kOpticalFsTypes, m.FsType)) kind = TDriveKind::CdRom;
      // Tested after the optical types, so a tmpfs or ramfs under /media is Fixed, not Removable.
      if (InTable(kMemoryFsTypes, m.FsType)) kind = TDriveKind::Fixed;
      byRoot[root] = {root, LastName(root), kind};
      break;
    }
  }
  for (auto& [root, drive] : byRoot) drives.push_back(drive);
  return drives;
}

// HOME wins when set and non-empty; otherwise the password entry of the effective user; "" when
// neither gives a folder.
std::string HomeFolder() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (const struct passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "";
}

TSystemDrives::TSystemDrives(std::string mountInfoPath, std::string home)
    : FMountInfoPath(std::move(mountInfoPath)), FHome(std::move(home)) {}

// The mount info is read again on each call, and a read failure raises EInOutError. A home that is
// not an existing folder is passed as "", so there is no Home drive and mounts on it are not
// excluded.
std::vector<TDrive> TSystemDrives::Drives(bool allowNetwork) {
  const std::string home = FHome.empty() ? HomeFolder() : FHome;
  return UserDrives(ParseMountInfo(ReadWholeFile(FMountInfoPath)),
                    DirectoryExists(home) ? home : std::string(), allowNetwork);
}

// Yields only folders, including links that resolve to folders, without "." and "..". It returns
// false when the folder cannot be opened or readdir fails; stopping through the callback still
// returns true.
bool TSystemDrives::EnumSubDirs(const std::string& folder,
                                const std::function<bool(const TSubDir&)>& each) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return false;
  const int fd = ::dirfd(d);
  bool whole = true;
  for (;;) {
    // readdir returns null both at the end and on error, so errno must be reset to tell the two
    // apart.
    errno = 0;
    const struct dirent* e = ::readdir(d);
    if (!e) {
      whole = errno == 0;
      break;
    }
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    // The entry's type saves a stat for everything but links and unknown types.
    bool isDir = e->d_type == DT_DIR;
    if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
      struct stat st;
      // Flags 0 follow the link, so a broken link or a link to a file is not a folder.
      isDir = ::fstatat(fd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    if (!isDir) continue;
    TSubDir sub;
    sub.Name = e->d_name;
    if (sub.Name[0] == '.') sub.Attr |= faHidden;
    // AT_EACCESS tests write access with the effective ids; any failure marks the folder
    // read-only.
    if (::faccessat(fd, e->d_name, W_OK, AT_EACCESS) != 0) sub.Attr |= faReadOnly;
    if (!each(sub)) break;
  }
  ::closedir(d);
  return whole;
}

// Ready means statvfs succeeds and the folder holds at least one entry besides "." and ".."; an
// empty folder reads as not ready.
bool TSystemDrives::DriveReady(const std::string& root) {
  struct statvfs vfs;
  if (::statvfs(root.c_str(), &vfs) != 0) return false;
  DIR* d = ::opendir(root.c_str());
  if (!d) return false;
  bool any = false;
  while (const struct dirent* e = ::readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
      any = true;
      break;
    }
  ::closedir(d);
  return any;
}

bool TSystemDrives::IsDirectory(const std::string& path) { return DirectoryExists(path); }
