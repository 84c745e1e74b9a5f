// Protects a user's file that lies where the build writes its own temporary file: it is moved
// aside whole and comes back unchanged, whatever the build left at its place.
#include <gtest/gtest.h>

#include <unistd.h>

#include "base/Exceptions.h"
#include "base/FileSystem.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "tests/support/TempDir.h"
#include "wizard/KeptFile.h"

namespace {

TEST(KeptFile, ComesBackWithBytesModeAndTime) {
  TTempDir dir;
  std::string path = dir.Write("INKFORGE.IFX", "the user's own notes");
  FileSetMode(path, 0640);
  FileSetAge(path, 1000000000);
  {
    TKeptFile kept;
    kept.Keep(path);
    ASSERT_TRUE(kept.Holding());
    EXPECT_FALSE(FileExists(path));
    EXPECT_EQ(ExtractFileName(kept.AsidePath()), "INKFORGE.IFX");
    // What the build writes there, then deletes or leaves.
    dir.Write("INKFORGE.IFX", "script");
  }  // restored by the destructor
  EXPECT_EQ(dir.Read("INKFORGE.IFX"), "the user's own notes");
  EXPECT_EQ(FileGetMode(path), 0640);
  EXPECT_EQ(FileAge(path), 1000000000);
  EXPECT_EQ(dir.List(), std::vector<std::string>{"INKFORGE.IFX"}) << "the hidden folder stayed";
}

TEST(KeptFile, NothingToKeep) {
  TTempDir dir;
  TKeptFile kept;
  kept.Keep(dir / "INKFORGE.IFX");  // free
  EXPECT_FALSE(kept.Holding());
  dir.Write("folder/INKFORGE.IFX/inner", "x");  // a folder of that name is left where it is
  kept.Keep(dir / "folder/INKFORGE.IFX");
  EXPECT_FALSE(kept.Holding());
  EXPECT_TRUE(kept.Restore());
  EXPECT_EQ(dir.Read("folder/INKFORGE.IFX/inner"), "x");
  EXPECT_EQ(dir.List().size(), 3u);
}

TEST(KeptFile, LinksAreMovedNotFollowed) {
  TTempDir dir;
  ASSERT_EQ(symlink((dir / "nowhere").c_str(), (dir / "KTEMP.ZIP").c_str()), 0);
  {
    TKeptFile kept;
    kept.Keep(dir / "KTEMP.ZIP");
    EXPECT_TRUE(kept.Holding());
    dir.Write("KTEMP.ZIP", "archive");  // a new file, not one at the link's end
    EXPECT_FALSE(FileExists(dir / "nowhere"));
  }
  char buf[256] = {};
  ASSERT_GT(readlink((dir / "KTEMP.ZIP").c_str(), buf, sizeof buf - 1), 0);
  EXPECT_EQ(std::string(buf), dir / "nowhere");
}

TEST(KeptFile, AHiddenNameInUseIsSkipped) {
  TTempDir dir;
  std::string path = dir.Write("INKFORGE.IFX", "mine");
  TKeptFile first, second;
  first.Keep(path);
  dir.Write("INKFORGE.IFX", "second");
  second.Keep(path);
  EXPECT_NE(ExtractFilePath(first.AsidePath()), ExtractFilePath(second.AsidePath()));
  EXPECT_TRUE(second.Restore());
  EXPECT_TRUE(first.Restore());
  EXPECT_EQ(dir.Read("INKFORGE.IFX"), "mine");
}

TEST(KeptFile, AFailedRestoreKeepsTheFileAside) {
  TTempDir dir;
  std::string path = dir.Write("sub/INKFORGE.IFX", "mine");
  TKeptFile kept;
  kept.Keep(path);
  std::string aside = kept.AsidePath();
  // The place cannot take the file back: a folder now stands there.
  dir.Write("sub/INKFORGE.IFX/blocker", "");
  EXPECT_FALSE(kept.Restore());
  EXPECT_EQ(ReadFileBytes(aside), std::vector<uint8_t>({'m', 'i', 'n', 'e'}));
  RemoveTree(dir / "sub/INKFORGE.IFX");
  EXPECT_TRUE(kept.Restore());
  EXPECT_EQ(dir.Read("sub/INKFORGE.IFX"), "mine");
}

}  // namespace
