// Protects the drive list of the directory tree (which mounts are shown, their names and kinds,
// network mounts only when allowed) and the folder listing with its attributes.
#include "platform/Drives.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "base/Exceptions.h"
#include "tests/support/TempDir.h"

namespace {

// A machine with a removable stick whose label has a space, a DVD, local and RAM mounts under
// /mnt, network shares, and the pseudo file systems every Linux has.
const char kMountInfo[] =
    "22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
    "23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
    "24 22 0:22 / /sys rw,nosuid shared:2 - sysfs sysfs rw\n"
    "25 22 0:23 / /run rw,nosuid shared:5 - tmpfs tmpfs rw,mode=755\n"
    "26 22 259:3 / /home rw,relatime shared:30 - ext4 /dev/nvme0n1p3 rw\n"
    "27 22 259:1 / /boot/efi rw,relatime shared:31 - vfat /dev/nvme0n1p1 rw\n"
    "28 22 8:1 / /media/alice/MY\\040STICK rw,nosuid shared:40 - vfat /dev/sdb1 rw\n"
    "29 25 11:0 / /run/media/bob/DVD ro,nosuid shared:41 - iso9660 /dev/sr0 ro\n"
    "30 22 8:17 / /mnt/data rw,relatime shared:42 - ext4 /dev/sdc1 rw\n"
    "31 22 0:40 / /mnt/ram rw,relatime shared:43 - tmpfs tmpfs rw,size=1g\n"
    "32 22 0:41 / /net/share rw,relatime shared:44 - cifs //srv/share rw\n"
    "33 26 0:42 / /home/alice/remote rw,nosuid shared:45 - fuse.sshfs alice@box:/data rw\n"
    "34 25 0:43 / /run/user/1000/gvfs rw,nosuid shared:46 - fuse.gvfsd-fuse gvfsd-fuse rw\n"
    "35 22 7:0 / /snap/core/1 ro,nodev shared:47 - squashfs /dev/loop0 ro\n"
    "36 22 0:44 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw\n"
    "37 22 8:33 / /media/alice/OLD rw shared:48 - vfat /dev/sdd1 rw\n"
    "38 37 0:45 / /media/alice/OLD rw shared:49 - tmpfs tmpfs rw\n"
    "not a mountinfo line\n"
    "39 22 0:46 / /mnt/cut rw shared:50 -\n";

// Of the 19 lines, the one that is not mountinfo and the one with nothing after "-" are skipped,
// leaving 17; index 6 is the stick and 11 the sshfs mount.
TEST(Drives, ParseMountInfoDecodesEscapesAndSkipsBrokenLines) {
  const auto mounts = ParseMountInfo(kMountInfo);
  ASSERT_EQ(mounts.size(), 17u);
  EXPECT_EQ(mounts[0].MountPoint, "/");
  EXPECT_EQ(mounts[0].FsType, "ext4");
  EXPECT_EQ(mounts[0].Source, "/dev/nvme0n1p2");
  EXPECT_EQ(mounts[6].MountPoint, "/media/alice/MY STICK");
  EXPECT_EQ(mounts[11].Source, "alice@box:/data");
  // Octal escapes are decoded in both the mount point and the source: \134 gives a backslash, \011
  // a tab, \040 a space.
  const auto odd = ParseMountInfo("1 0 0:1 / /a\\134b\\011c rw - ext4 /dev/x\\040y rw\n");
  ASSERT_EQ(odd.size(), 1u);
  EXPECT_EQ(odd[0].MountPoint, "/a\\b\tc");
  EXPECT_EQ(odd[0].Source, "/dev/x y");
}

// Every root ends with a slash and the list is ordered by root; the pseudo, boot, snap, container
// and gvfs mounts are all left out, and network names read "<folder> on <host>".
TEST(Drives, UserDrivesListsTheUsersPlacesWithStableNames) {
  const auto mounts = ParseMountInfo(kMountInfo);
  using K = TDriveKind;
  const std::vector<TDrive> all = {
      {"/", "File System", K::Root},
      {"/home/alice/", "alice", K::Home},
      {"/home/alice/remote/", "remote on box", K::Network},
      {"/media/alice/MY STICK/", "MY STICK", K::Removable},
      {"/media/alice/OLD/", "OLD", K::Fixed},  // the later mount (a RAM disk) hides the stick
      {"/mnt/data/", "data", K::Fixed},
      {"/mnt/ram/", "ram", K::Fixed},
      {"/net/share/", "share on srv", K::Network},
      {"/run/media/bob/DVD/", "DVD", K::CdRom},
  };
  // The home is passed without a trailing slash here and with one below; both give the same list.
  EXPECT_EQ(UserDrives(mounts, "/home/alice", true), all);

  std::vector<TDrive> local;
  std::copy_if(all.begin(), all.end(), std::back_inserter(local),
               [](const TDrive& d) { return d.Kind != K::Network; });
  // Passing false drops exactly the two network mounts and nothing else.
  EXPECT_EQ(UserDrives(mounts, "/home/alice/", false), local);
}

// A home of "/" or "" adds no Home drive and leaves the root listed once.
TEST(Drives, HomeIsListedOnceAndOnlyWhenItIsNotTheRoot) {
  const auto mounts = ParseMountInfo(kMountInfo);
  for (const std::string home : {"/", ""}) {
    SCOPED_TRACE(home);
    const auto drives = UserDrives(mounts, home, false);
    EXPECT_EQ(std::count_if(drives.begin(), drives.end(),
                            [](const TDrive& d) { return d.Kind == TDriveKind::Home; }),
              0);
    EXPECT_EQ(std::count_if(drives.begin(), drives.end(),
                            [](const TDrive& d) { return d.Root == "/"; }),
              1);
  }
  // A home that is a mount point of its own is the home, not a second drive.
  const auto nfsHome = UserDrives(
      ParseMountInfo("1 0 0:1 / /home/carol rw - nfs4 files:/export/carol rw\n"), "/home/carol",
      true);
  // The nfs mount at the home is not listed again as a network drive, although network mounts are
  // allowed; the home comes second.
  ASSERT_EQ(nfsHome.size(), 2u);
  EXPECT_EQ(nfsHome[1], (TDrive{"/home/carol/", "carol", TDriveKind::Home}));
}

// NetworkHost strips a user before "@", a port, and the brackets of an address in brackets; local
// devices and plain names give an empty host.
TEST(Drives, NetworkHostOfEverySourceForm) {
  const struct {
    const char* source;
    const char* host;
  } cases[] = {
      {"//srv/share", "srv"},          {"\\\\srv\\share", "srv"},
      {"files:/export/x", "files"},    {"alice@box:/data", "box"},
      {"alice@box:", "box"},           {"https://dav.example.org/remote.php", "dav.example.org"},
      {"https://u@dav:8443/x", "dav"}, {"[fd00::1]:/export", "fd00::1"},
      {"/dev/sdb1", ""},               {"gvfsd-fuse", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(NetworkHost(c.source), c.host);
  }
  EXPECT_TRUE(IsNetworkFsType("nfs4"));
  EXPECT_TRUE(IsNetworkFsType("fuse.sshfs"));
  EXPECT_FALSE(IsNetworkFsType("ext4"));
  // A gvfs FUSE mount does not count as network, unlike sshfs.
  EXPECT_FALSE(IsNetworkFsType("fuse.gvfsd-fuse"));
}

TEST(SystemDrives, ReadsTheMountFileAndFailsLoudlyWithoutIt) {
  TTempDir tmp;
  const std::string home = tmp / "home";
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  tmp.Write("mountinfo", kMountInfo);
  // TSystemDrives reads the mount table from the given file; the home is listed second, named
  // after its last folder.
  TSystemDrives drives(tmp / "mountinfo", home);
  const auto list = drives.Drives(false);
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(list[1], (TDrive{home + "/", "home", TDriveKind::Home}));

  // A home that does not exist is left out.
  EXPECT_EQ(TSystemDrives(tmp / "mountinfo", tmp / "gone").Drives(false).size(),
            list.size() - 1);

  // A missing mount file throws EInOutError whose message names the file.
  TSystemDrives missing(tmp / "no-such-file", home);
  try {
    missing.Drives(true);
    FAIL() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_NE(std::string(e.what()).find(tmp / "no-such-file"), std::string::npos) << e.what();
  }
  // The real file of this machine: at least the root.
  EXPECT_EQ(TSystemDrives().Drives(true).at(0).Root, "/");
}

TEST(SystemDrives, EnumSubDirsGivesFoldersWithTheirAttributes) {
  TTempDir tmp;
  // Writing "beta/inner/f" creates beta as well; only beta, not inner, is a direct sub-folder.
  for (const char* d : {"Alpha", ".hidden", "beta/inner"}) tmp.Write(std::string(d) + "/f", "x");
  tmp.Write("file.txt", "x");
  ASSERT_EQ(symlink((tmp / "Alpha").c_str(), (tmp / "link-to-dir").c_str()), 0);
  ASSERT_EQ(symlink((tmp / "file.txt").c_str(), (tmp / "link-to-file").c_str()), 0);
  ASSERT_EQ(symlink((tmp / "gone").c_str(), (tmp / "broken").c_str()), 0);

  TSystemDrives drives;
  std::vector<std::pair<std::string, uint32_t>> seen;
  EXPECT_TRUE(drives.EnumSubDirs(tmp.Path(), [&](const TSubDir& s) {
    seen.emplace_back(s.Name, s.Attr);
    return true;
  }));
  // Sorted before comparing, so the test does not depend on the order of the directory listing.
  std::sort(seen.begin(), seen.end());
  // Only folders are reported: the plain file, the link to a file and the broken link are absent,
  // a link to a folder counts, and a name starting with a dot adds faHidden.
  const std::vector<std::pair<std::string, uint32_t>> expected = {
      {".hidden", faDirectory | faHidden},
      {"Alpha", faDirectory},
      {"beta", faDirectory},
      {"link-to-dir", faDirectory},
  };
  EXPECT_EQ(seen, expected);

  int calls = 0;
  // Returning false from the callback stops after the second folder, and EnumSubDirs still returns
  // true.
  EXPECT_TRUE(drives.EnumSubDirs(tmp.Path(), [&](const TSubDir&) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2);

  // A missing path and a path to a file both make EnumSubDirs return false.
  for (const std::string& bad : {tmp / "gone", tmp / "file.txt"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(drives.EnumSubDirs(bad, [](const TSubDir&) { return true; }));
  }
}

TEST(SystemDrives, ReadOnlyFoldersAreMarked) {
  TTempDir tmp;
  tmp.Write("locked/f", "x");
  tmp.Write("open/f", "x");
  ASSERT_EQ(chmod(tmp.Path().c_str(), 0755), 0);
  ASSERT_EQ(chmod((tmp / "locked").c_str(), 0555), 0);
  ASSERT_EQ(chmod((tmp / "open").c_str(), 0777), 0);
  // Root may write everywhere: the listing is looked at by an ordinary user.
  const pid_t pid = fork();
  if (pid == 0) {
    // Exit code 100 means the user could not be changed, which fails the expectation of 1 below.
    if (geteuid() == 0 && setuid(65534) != 0) _exit(100);
    int bits = 0;
    TSystemDrives().EnumSubDirs(tmp.Path(), [&](const TSubDir& s) {
      // Bit 1 marks the locked folder as read-only, bit 2 any other folder; the expected result is
      // exactly 1.
      if (s.Attr & faReadOnly) bits |= s.Name == "locked" ? 1 : 2;
      return true;
    });
    _exit(bits);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "1: only the locked folder is read-only";
}

// A folder counts as ready only when its root holds at least one entry; empty and missing folders
// are not ready.
TEST(SystemDrives, DriveReadyNeedsAnEntryInTheRoot) {
  TTempDir tmp;
  ASSERT_EQ(mkdir((tmp / "empty").c_str(), 0755), 0);
  tmp.Write("full/x", "x");
  TSystemDrives drives;
  EXPECT_FALSE(drives.DriveReady(tmp / "empty/"));
  EXPECT_TRUE(drives.DriveReady(tmp / "full/"));
  EXPECT_FALSE(drives.DriveReady(tmp / "gone/"));
  EXPECT_TRUE(drives.IsDirectory(tmp / "full"));
  EXPECT_FALSE(drives.IsDirectory(tmp / "full/x"));
}

}  // namespace
