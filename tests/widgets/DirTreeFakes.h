// Drives and folders for the directory tree's tests: real folders below a scratch folder,
// drives of the test's choosing, attributes Linux lacks, drives without a medium.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/Exceptions.h"
#include "platform/Drives.h"
#include "tests/support/TempDir.h"

// Real folders below a scratch folder, with drives of our choosing. Folder names starting
// with "sys_" or "arc_" carry the system or archive attribute, which Linux folders lack.
class TFakeDrives : public TDriveSource {
public:
  std::vector<TDrive> DriveList;
  std::set<std::string> NotReady;
  std::map<std::string, int> Listed;  // folder -> times listed
  bool FailDrives = false;

  std::vector<TDrive> Drives(bool allowNetwork) override {
    if (FailDrives) throw EInOutError(5, "mountinfo");
    std::vector<TDrive> out;
    for (const TDrive& d : DriveList)
      if (allowNetwork || d.Kind != TDriveKind::Network) out.push_back(d);
    return out;
  }
  bool EnumSubDirs(const std::string& folder,
                   const std::function<bool(const TSubDir&)>& each) override {
    ++Listed[folder];
    return FReal.EnumSubDirs(folder, [&](TSubDir s) {
      if (s.Name.rfind("sys_", 0) == 0) s.Attr |= faSysFile;
      if (s.Name.rfind("arc_", 0) == 0) s.Attr |= faArchive;
      return each(s);
    });
  }
  bool DriveReady(const std::string& root) override {
    return !NotReady.count(root) && FReal.DriveReady(root);
  }
  bool IsDirectory(const std::string& path) override { return FReal.IsDirectory(path); }

private:
  TSystemDrives FReal;
};

// The scratch structure: a disk with folders of every kind, a removable stick, a DVD drive
// without a medium, a network share, a drive without folders and one with a single folder.
// Returns the disk's root.
inline std::string MakeDirTreeFixture(const TTempDir& tmp, TFakeDrives& fake) {
  for (const char* f : {"disk/beta/", "disk/Alpha/one/deep/", "disk/Alpha/two/", "disk/gamma/",
                        "disk/Zulu/", "disk/alpha2/", "disk/.hidden/in/", "disk/sys_boot/",
                        "disk/arc_old/", "stick/photos/", "nomedia/", "share/docs/", "flat/",
                        "single/only/"})
    tmp.Write(std::string(f) + "f.txt", "x");
  fake.DriveList = {{tmp / "disk/", "Disk", TDriveKind::Root},
                    {tmp / "stick/", "STICK", TDriveKind::Removable},
                    {tmp / "nomedia/", "DVD", TDriveKind::CdRom},
                    {tmp / "share/", "share on srv", TDriveKind::Network},
                    {tmp / "flat/", "flat", TDriveKind::Fixed},
                    {tmp / "single/", "single", TDriveKind::Home}};
  fake.NotReady = {tmp / "nomedia/"};
  return tmp / "disk/";
}
