// Protects TDirSearch: what it returns with and without recursion, the names without
// extension, the folders it must not enter, the depth limit and the folders it cannot enter.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/Exceptions.h"
#include "base/FileSystem.h"
#include "tests/support/TempDir.h"
#include "zip/DirSearch.h"

namespace {

// Collects every path up to the first empty one, which Next returns once the search is exhausted,
// so a search can be drained only once.
std::vector<std::string> All(TDirSearch& s) {
  std::vector<std::string> out;
  for (std::string p = s.Next(); !p.empty(); p = s.Next()) out.push_back(p);
  return out;
}

// Checks that each path begins with the folder and exactly one slash, then strips that prefix; the
// set drops the order, so tests that care about order look at the vector instead.
std::set<std::string> Relative(const std::vector<std::string>& paths, const TTempDir& dir) {
  std::set<std::string> out;
  for (const auto& p : paths) {
    EXPECT_EQ(p.compare(0, dir.Path().size() + 1, dir.Path() + "/"), 0) << p;
    out.insert(p.substr(dir.Path().size() + 1));
  }
  return out;
}

// A page folder with files beside a subfolder tree and a hidden folder.
struct Tree {
  TTempDir dir;
  // Beside plain files it holds a name without a dot, one with two dots, a hidden file, and a .git
  // folder whose .htm must stay unseen.
  Tree() {
    dir.Write("index.htm", "<html>");
    dir.Write("README", "no extension");
    dir.Write("site.tar.gz", "two dots");
    dir.Write(".hidden", "hidden file");
    dir.Write("zeta.htm", "z");
    dir.Write("sub/page.htm", "sub page");
    dir.Write("sub/deeper/more.htm", "deeper");
    dir.Write("sub/other.txt", "txt");
    dir.Write(".git/config.htm", "inside a dot folder");
  }
};

}  // namespace

TEST(DirSearch, WithoutRecursionOnlyTheFolderItself) {
  Tree t;
  // The working folder is compared at the end, so the search must leave it as it found it.
  std::string cwd = GetCurrentDir();
  TDirSearch s(t.dir.Path(), false, "*.*");
  // Without recursion, sub and .git give nothing, neither their files nor the folders themselves,
  // while the hidden file is returned.
  EXPECT_EQ(Relative(All(s), t.dir),
            (std::set<std::string>{"index.htm", "README", "site.tar.gz", ".hidden", "zeta.htm"}))
      << "README comes back without the dot added for matching";
  EXPECT_EQ(s.Next(), "") << "stays exhausted";
  EXPECT_EQ(GetCurrentDir(), cwd);
}

TEST(DirSearch, RecursionIsDepthFirstAndSkipsDotFolders) {
  Tree t;
  std::string cwd = GetCurrentDir();
  // The trailing slash must not double the separator, which Relative checks; the upper-case
  // pattern still matches the lower-case .htm names, while other.txt stays out.
  TDirSearch s(t.dir.Path() + "/", true, "*.HTM");
  std::vector<std::string> found = All(s);
  EXPECT_EQ(Relative(found, t.dir),
            (std::set<std::string>{"index.htm", "zeta.htm", "sub/page.htm", "sub/deeper/more.htm"}));
  // A subfolder is finished before the rest of its parent: its files form one run.
  std::vector<size_t> inSub;
  // Only sub/page.htm and sub/deeper/more.htm contain "/sub/"; depth-first order puts them at
  // adjacent indices, such as 2 and 3, never split by a top-level file.
  for (size_t i = 0; i < found.size(); ++i)
    if (found[i].find("/sub/") != std::string::npos) inSub.push_back(i);
  ASSERT_EQ(inSub.size(), 2u);
  EXPECT_EQ(inSub[1], inSub[0] + 1);
  EXPECT_EQ(GetCurrentDir(), cwd);
}

TEST(DirSearch, HandsBackTheSearchRecord) {
  TTempDir dir;
  dir.Write("a.bin", std::string(1234, 'x'));
  TDirSearch s(dir.Path(), false, "*.*");
  TDirEntry rec;
  // The same call fills rec with the bare name, while the return value is the full path.
  EXPECT_EQ(s.Next(rec), dir / "a.bin");
  EXPECT_EQ(rec.Name, "a.bin");
  EXPECT_EQ(rec.Size, 1234);
  EXPECT_FALSE(rec.IsDirectory);
}

TEST(DirSearch, EmptyFolderSearchesTheRoot) {
  // An empty folder is searched as the root; both searches must list the same entries in the same
  // order.
  TDirSearch empty("", false, "*");
  TDirSearch root("/", false, "*");
  std::vector<std::string> a = All(empty), b = All(root);
  EXPECT_EQ(a, b);
  // The last slash of each result is its first character, so both lists hold root entries only.
  for (const auto& p : a) EXPECT_EQ(p.rfind('/'), 0u) << p;
}

TEST(DirSearch, TwentyNestedSubfoldersAreSearchedOneMoreIsRefused) {
  TTempDir dir;
  std::string path;
  // Builds d1/d2/.../d20/, so bottom.htm sits twenty folders below the start folder.
  for (int i = 1; i <= 20; ++i) path += "d" + std::to_string(i) + "/";
  dir.Write(path + "bottom.htm", "x");
  {
    // The inner scope ends this search before the tree grows by one more level.
    TDirSearch s(dir.Path(), true, "*.htm");
    EXPECT_EQ(All(s), std::vector<std::string>{dir / (path + "bottom.htm")});
  }
  dir.Write(path + "d21/below.htm", "x");
  TDirSearch s(dir.Path(), true, "*.htm");
  try {
    // Reaching d21 must throw EDirSearchError naming that folder, rather than skipping it.
    All(s);
    FAIL() << "a 22nd level was entered";
  } catch (const EDirSearchError& e) {
    EXPECT_NE(std::string(e.what()).find("d21"), std::string::npos) << e.what();
  }
  // Without recursion the depth does not matter.
  TDirSearch flat(dir.Path(), false, "*");
  // The start folder holds only the folder d1, and folders are never returned, so "*" finds
  // nothing.
  EXPECT_TRUE(All(flat).empty());
}

TEST(DirSearch, LinkBackToAnAncestorIsNotEnteredAgain) {
  Tree t;
  // sub/loop points back at the start folder; the count stays at the tree's four .htm files, so
  // the link adds no second pass.
  ASSERT_EQ(symlink(t.dir.Path().c_str(), (t.dir / "sub/loop").c_str()), 0);
  TDirSearch s(t.dir.Path(), true, "*.htm");
  std::vector<std::string> found = All(s);
  EXPECT_EQ(found.size(), 4u);
}

TEST(DirSearch, StartFolderThatCannotBeEnteredRaisesInOutError) {
  TTempDir dir;
  // Construction does not throw; the error comes from the first Next, both for a missing path and
  // for a path naming a file.
  TDirSearch missing(dir / "missing", false, "*.*");
  EXPECT_THROW(missing.Next(), EInOutError);

  dir.Write("file.txt", "x");
  TDirSearch notAFolder(dir / "file.txt", false, "*.*");
  EXPECT_THROW(notAFolder.Next(), EInOutError);

  // Root is not stopped by the permission bits used below, so those checks would not hold.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
  dir.Write("locked/a.htm", "x");
  dir.Write("open/sub/b.htm", "x");
  ASSERT_EQ(chmod((dir / "locked").c_str(), 0600), 0);  // readable, not enterable
  TDirSearch locked(dir / "locked", false, "*.*");
  EXPECT_THROW(locked.Next(), EInOutError);
  ASSERT_EQ(chmod((dir / "open/sub").c_str(), 0600), 0);
  TDirSearch deep(dir / "open", true, "*.*");
  EXPECT_THROW(All(deep), EInOutError) << "a subfolder that cannot be entered stops the search";
  ASSERT_EQ(chmod((dir / "open/sub").c_str(), 0300), 0);  // enterable, not listable
  TDirSearch unlisted(dir / "open", true, "*.*");
  EXPECT_TRUE(All(unlisted).empty()) << "a folder that cannot be listed contributes nothing";
  // Full access is given back so the folders can be removed again.
  chmod((dir / "locked").c_str(), 0700);
  chmod((dir / "open/sub").c_str(), 0700);
}
