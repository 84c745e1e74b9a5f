// Protects the temporary folders of the viewer: a relative $TMPDIR becomes absolute, a folder
// stays locked while its owner lives, and only the unlocked folders a viewer made are removed
// as orphans; folders of others, links, foreign names and contents are never touched.
#include "platform/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "base/FileSystem.h"
#include "base/Paths.h"
#include "platform/TempFiles.h"
#include "tests/support/TempDir.h"

namespace {

// $TMPDIR set for the life of the object.
struct TTmpDirEnv {
  explicit TTmpDirEnv(const std::string& value) { setenv("TMPDIR", value.c_str(), 1); }
  ~TTmpDirEnv() { unsetenv("TMPDIR"); }
};

TEST(TempFolder, RelativeTmpDirIsTakenFromTheCurrentFolderAtOnce) {
  TTempDir tmp;
  ASSERT_TRUE(CreateDir(tmp / "rel"));
  const std::string cwd = GetCurrentDir();
  ChDir(tmp.Path());
  TTmpDirEnv env("rel");
  const std::string dir = GetTempDir();
  const std::string folder = CreateTempFolder("ifx");
  ChDir(cwd);
  EXPECT_EQ(dir, tmp / "rel/");
  EXPECT_EQ(ExtractFilePath(folder), tmp / "rel/");
}

TEST(TempFolder, CreatesFreshOwnerOnlyFolders) {
  TTempDir tmp;
  TTmpDirEnv env(tmp.Path());
  std::string a = CreateTempFolder("ifx"), b = CreateTempFolder("ifx");
  ASSERT_NE(a, "");
  ASSERT_NE(b, "");
  EXPECT_NE(a, b);
  EXPECT_EQ(ExtractFilePath(a), tmp.Path() + "/");
  std::string name = ExtractFileName(a);
  EXPECT_EQ(name.substr(0, 3), "ifx");
  EXPECT_LE(name.size(), 7u);
  EXPECT_EQ(name.find('.'), std::string::npos);
  EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF", 3), std::string::npos);
  EXPECT_EQ(FileGetMode(a), 0700);
}

// True when another open file description can take the folder's lock now.
bool LockIsFree(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (fd >= 0) close(fd);
  return free;
}

TEST(TempFolder, LockedWhileHeldFreeOnceReleased) {
  TTempDir tmp;
  TTmpDirEnv env(tmp.Path());
  TLockedTempFolder folder;
  const std::string path = folder.Create("ifx");
  ASSERT_NE(path, "");
  EXPECT_EQ(folder.Path(), path);
  EXPECT_FALSE(LockIsFree(path));
  folder.Release();
  EXPECT_TRUE(LockIsFree(path));
  EXPECT_TRUE(DirectoryExists(path));  // releasing keeps the folder
}

TEST(TempFolder, OnlyUnlockedFoldersOfViewersAreRemovedAsOrphans) {
  TTempDir tmp, elsewhere;
  TTmpDirEnv env(tmp.Path());
  auto folder = [&](const std::string& name, unsigned mode = 0700) {
    EXPECT_TRUE(CreateDir(tmp / name, mode));
    chmod((tmp / name).c_str(), mode);
    tmp.Write(name + "/page.htm", "<p>left behind</p>");
    tmp.Write(name + "/INKFORGE.ZIP", "zip");
  };
  folder("ifxA");      // orphans: removed
  folder("ifx1B2C");
  folder("ifxGHI");    // not a hex number
  folder("ifx12345");  // five digits
  folder("ifxab");     // lower-case digits: not a name we make
  folder("ifxC0DE.d"); // an extension
  folder("tmpABC");    // another prefix
  folder("ifx755", 0755);  // open to others: not made by a viewer
  folder("ifxD1");         // pages in sub-folders: removed with them
  tmp.Write("ifxD1/images/icons/a.png", "png");
  folder("ifxD2");         // a link deep inside: not made by a viewer, never followed
  tmp.Write("ifxD2/css/main.css", "body{}");
  elsewhere.Write("target/keep.htm", "keep");  // a link to a folder elsewhere
  ASSERT_EQ(symlink((elsewhere / "target").c_str(), (tmp / "ifxD2/css/out").c_str()), 0);
  ASSERT_EQ(symlink((elsewhere / "target").c_str(), (tmp / "ifxE1").c_str()), 0);
  tmp.Write("ifxF1", "a file");
  TLockedTempFolder alive;  // a viewer that still runs
  const std::string held = alive.Create("ifx");
  tmp.Write(ExtractFileName(held) + "/index.htm", "<p>in use</p>");
  bool foreign = false;
  if (geteuid() == 0) {  // a folder of another user
    folder("ifxF2");
    foreign = chown((tmp / "ifxF2").c_str(), 65534, 65534) == 0;
  }

  EXPECT_EQ(RemoveOrphanTempFolders("ifx"), 3);
  for (const char* gone : {"ifxA", "ifx1B2C", "ifxD1"}) EXPECT_FALSE(DirectoryExists(tmp / gone)) << gone;
  for (const char* kept : {"ifxGHI/page.htm", "ifx12345/page.htm", "ifxab/page.htm", "ifxC0DE.d/page.htm",
                           "tmpABC/page.htm", "ifx755/page.htm", "ifxD2/page.htm", "ifxD2/css/main.css",
                           "ifxF1"})
    EXPECT_TRUE(FileExists(tmp / kept)) << kept;
  EXPECT_TRUE(FileExists(held + "/index.htm"));
  EXPECT_EQ(elsewhere.Read("target/keep.htm"), "keep");
  struct stat st;
  EXPECT_EQ(lstat((tmp / "ifxE1").c_str(), &st), 0);  // the link itself stays too
  if (foreign) {
    EXPECT_TRUE(FileExists(tmp / "ifxF2/page.htm"));
  }

  alive.Release();  // its owner is gone now
  EXPECT_EQ(RemoveOrphanTempFolders("ifx"), 1);
  EXPECT_FALSE(DirectoryExists(held));
}

}  // namespace
