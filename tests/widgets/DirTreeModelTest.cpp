// Protects the directory tree's logic on a scratch folder structure, without a display: the
// path list and its marks, placeholders, lazy reading one level ahead, attribute filtering,
// OnAddDir, sorting, SelectDir, Reload, the setters and the last folder of each drive.
#include "widgets/DirTreeModel.h"

#include <gtest/gtest.h>

#include "base/FileSystem.h"
#include "tests/widgets/DirTreeFakes.h"

namespace {

class DirTreeModel : public ::testing::Test {
protected:
  // Every test builds a fresh scratch structure; Disk is the disk's root with a trailing '/'.
  void SetUp() override { Disk = MakeDirTreeFixture(tmp, Fake); }

  // Texts of a node's children.
  static std::vector<std::string> Texts(const std::vector<std::unique_ptr<TDirNode>>& nodes) {
    std::vector<std::string> out;
    for (const auto& n : nodes) out.push_back(n->Text);
    return out;
  }
  // Looks only at direct children and returns null when none has that text.
  TDirNode* Child(TDirNode* parent, const std::string& text) {
    for (const auto& c : parent->Children)
      if (c->Text == text) return c.get();
    return nullptr;
  }
  // at() throws on an index past the drives instead of reading beyond them.
  TDirNode* Root(TDirTreeCore& tree, int i) { return tree.Items().at(size_t(i)).get(); }

  TTempDir tmp;
  std::string Disk;
  TFakeDrives Fake;
};

TEST_F(DirTreeModel, AcceptAttrFollowsDirType) {
  const uint32_t normal = faDirectory, hidden = faDirectory | faHidden,
                 system = faDirectory | faSysFile, archive = faDirectory | faArchive,
                 readOnly = faDirectory | faReadOnly, hiddenSystem = hidden | faSysFile;
  const struct {
    const char* name;
    tDirType type;
    std::vector<bool> shown;  // normal, hidden, system, archive, read-only, hidden+system
  } cases[] = {
      {"all", {dtNormal, dtAll}, {1, 1, 1, 1, 1, 1}},
      {"all alone", {dtAll}, {1, 1, 1, 1, 1, 1}},
      {"normal", {dtNormal}, {1, 0, 0, 0, 1, 0}},
      {"normal+hidden", {dtNormal, dtHidden}, {1, 1, 0, 0, 1, 0}},
      {"normal+system", {dtNormal, dtSystem}, {1, 0, 1, 0, 1, 0}},
      {"normal+archive", {dtNormal, dtArchive}, {1, 0, 0, 1, 1, 0}},
      {"hidden only", {dtHidden}, {0, 1, 0, 0, 0, 0}},
      {"hidden+system", {dtHidden, dtSystem}, {0, 1, 1, 0, 0, 1}},
      {"read-only is never consulted", {dtReadonly}, {0, 0, 0, 0, 0, 0}},
      {"nothing", {}, {0, 0, 0, 0, 0, 0}},
  };
  // A new tree for each case, so every filter starts from the defaults. AcceptAttr is consulted
  // without any window or listing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDirTreeCore tree(&Fake);
    tree.SetDirType(c.type);
    const uint32_t attrs[] = {normal, hidden, system, archive, readOnly, hiddenSystem};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(tree.AcceptAttr(attrs[i]), c.shown[i]) << i;
  }
  // Pins how a set of flags maps to bits.
  EXPECT_EQ(tDirType({dtReadonly, dtAll}).Bits(), 0x21);
}

TEST_F(DirTreeModel, NothingIsReadBeforeTheWindowExists) {
  TDirTreeCore tree(&Fake);
  EXPECT_TRUE(tree.ReadOnStart);
  EXPECT_EQ(tree.DirType(), tDirType({dtNormal, dtAll}));
  EXPECT_TRUE(tree.AllowNetwork());
  // Without CreateWnd these calls build nothing and list no folder, even though ReadOnStart is
  // set.
  tree.ReadDrives();
  tree.SelectDir(Disk);
  tree.SetAllowNetwork(false);
  EXPECT_TRUE(tree.Items().empty());
  EXPECT_TRUE(Fake.Listed.empty());
  EXPECT_EQ(tree.GetSelectedDir(), "?");

  TDirTreeCore lazy(&Fake);
  lazy.ReadOnStart = false;
  // With ReadOnStart false, CreateWnd builds no drives. A later ReadDrives builds all six, since
  // network drives are allowed by default.
  lazy.CreateWnd();
  EXPECT_TRUE(lazy.Items().empty());
  lazy.ReadDrives();
  EXPECT_EQ(lazy.Items().size(), 6u);
}

TEST_F(DirTreeModel, DrivesGetPathEntriesIconsAndPlaceholders) {
  TDirTreeCore tree(&Fake);
  tree.CreateWnd();
  ASSERT_TRUE(tree.TreeReady());
  EXPECT_EQ(Texts(tree.Items()),
            (std::vector<std::string>{"Disk", "STICK", "DVD", "share on srv", "flat", "single"}));
  // There is one path entry per drive, "u" followed by its root, and each drive node's Data is its
  // index in this list.
  ASSERT_EQ(tree.PathList().Count(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(tree.PathList()[i], "u" + Fake.DriveList[size_t(i)].Root);
    EXPECT_EQ(Root(tree, i)->Data, i);
  }
  // Removable and optical drives are not touched; the others are tested for sub-folders.
  const std::vector<std::vector<std::string>> children = {{" "}, {"u**"}, {"u**"}, {" "}, {}, {" "}};
  const int icons[] = {diDrive, diRemovable, diRemovable, diNetwork, diDrive, diHome};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Texts(Root(tree, i)->Children), children[size_t(i)]);
    EXPECT_EQ(Root(tree, i)->ImageIndex, icons[i]);
    for (const auto& c : Root(tree, i)->Children) EXPECT_TRUE(c->IsPlaceholder());
  }
  EXPECT_EQ(Fake.Listed.count(tmp / "stick/"), 0u);
  EXPECT_EQ(Fake.Listed.count(tmp / "nomedia/"), 0u);
  // The disk is listed exactly once, just to learn whether it has sub-folders.
  EXPECT_EQ(Fake.Listed[Disk], 1);
  EXPECT_EQ(tree.GetSelectedDir(), "?");
}

TEST_F(DirTreeModel, OpeningReadsOneLevelAheadSortedWithoutCase) {
  TDirTreeCore tree(&Fake);
  tree.CreateWnd();
  TDirNode* disk = Root(tree, 0);
  tree.BeforeExpand(*disk);
  EXPECT_TRUE(tree.NodeRead(*disk));
  // Case-insensitive order: ".hidden" comes first because '.' sorts before letters, and "Alpha"
  // comes before "alpha2" as its prefix. Hidden, system and archive folders appear because the
  // default type includes dtAll.
  EXPECT_EQ(Texts(disk->Children),
            (std::vector<std::string>{".hidden", "Alpha", "alpha2", "arc_old", "beta", "gamma",
                                      "sys_boot", "Zulu"}));
  TDirNode* alpha = Child(disk, "Alpha");
  ASSERT_TRUE(alpha);
  EXPECT_EQ(tree.NodePath(*alpha), Disk + "Alpha/");
  EXPECT_EQ(alpha->ImageIndex, diFolder);
  EXPECT_EQ(alpha->SelectedIndex, diFolderOpen);
  // Every child was read, so those with sub-folders can be opened; grandchildren were not.
  for (const auto& c : disk->Children) EXPECT_TRUE(tree.NodeRead(*c)) << c->Text;
  EXPECT_EQ(Texts(alpha->Children), (std::vector<std::string>{"one", "two"}));
  EXPECT_TRUE(Child(disk, "beta")->Children.empty());
  TDirNode* one = Child(alpha, "one");
  // Reading ahead gave Alpha its children's names, but "one" itself has not been listed yet.
  EXPECT_FALSE(tree.NodeRead(*one));
  EXPECT_TRUE(one->Children.empty());
  EXPECT_EQ(Fake.Listed.count(Disk + "Alpha/one/"), 0u);

  tree.BeforeExpand(*alpha);
  EXPECT_EQ(Texts(one->Children), (std::vector<std::string>{"deep"}));
  // Opening Alpha reads its children ahead, so "one" gets "deep", but Alpha is not listed again.
  EXPECT_EQ(Fake.Listed[Disk + "Alpha/"], 1);  // read once, not again on opening
  // Entries are never removed and keep their indexes.
  for (int i = 0; i < tree.PathList().Count(); ++i) {
    const std::string& e = tree.PathList()[i];
    EXPECT_TRUE(e[0] == 'u' || e[0] == 'i') << e;
    EXPECT_EQ(e.back(), '/') << e;
  }
}

// Names that tie without case are ordered by exact comparison, so "ABC" sorts before "abc". Equal
// names are not less.
TEST(DirTreeSort, NamesCompareWithoutCaseThenExactly) {
  const struct {
    const char *a, *b;
    bool less;
  } cases[] = {{"alpha", "Beta", true}, {"Beta", "alpha", false}, {"Zulu", "zz", true},
               {"ABC", "abc", true},    {"abc", "ABC", false},   {"été", "Été", false},
               {"a", "a", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " < " + c.b);
    EXPECT_EQ(DirNameLess(c.a, c.b), c.less);
  }
}

TEST_F(DirTreeModel, DirTypeChoosesTheFoldersShown) {
  const struct {
    const char* name;
    tDirType type;
    std::vector<std::string> shown;
  } cases[] = {
      {"normal", {dtNormal}, {"Alpha", "alpha2", "beta", "gamma", "Zulu"}},
      {"normal+hidden", {dtNormal, dtHidden}, {".hidden", "Alpha", "alpha2", "beta", "gamma", "Zulu"}},
      {"normal+system+archive",
       {dtNormal, dtSystem, dtArchive},
       {"Alpha", "alpha2", "arc_old", "beta", "gamma", "sys_boot", "Zulu"}},
      {"hidden only", {dtHidden}, {".hidden"}},
      {"all", {dtAll}, {".hidden", "Alpha", "alpha2", "arc_old", "beta", "gamma", "sys_boot", "Zulu"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDirTreeCore tree(&Fake);
    tree.CreateWnd();
    tree.SetDirType(c.type);
    // Each case lists the disk under its own filter. ".hidden" counts as hidden only through its
    // leading dot, since the fake adds just the system and archive flags.
    tree.BeforeExpand(*Root(tree, 0));
    EXPECT_EQ(Texts(Root(tree, 0)->Children), c.shown);
  }
  // Hidden folders alone do not make a drive openable when they are not shown.
  tmp.Write("onlyhidden/.git/f", "x");
  Fake.DriveList = {{tmp / "onlyhidden/", "h", TDriveKind::Fixed}};
  TDirTreeCore tree(&Fake);
  tree.CreateWnd();
  // The default type shows hidden folders, so this drive gets the " " placeholder. Under dtNormal
  // it is tested again and loses it, so it can no longer be opened.
  EXPECT_EQ(Texts(Root(tree, 0)->Children), std::vector<std::string>{" "});
  tree.SetDirType({dtNormal});
  EXPECT_TRUE(Root(tree, 0)->Children.empty());
}

TEST_F(DirTreeModel, SettersReloadOnlyOnChangeAndKeepTheSelection) {
  TDirTreeCore tree(&Fake);
  tree.CreateWnd();
  tree.SelectDir(tmp / "share/docs");
  ASSERT_EQ(tree.GetSelectedDir(), tmp / "share/docs/");
  // Setting the type and the network flag to their current values lists nothing again.
  const auto listed = Fake.Listed;
  tree.SetDirType({dtNormal, dtAll});
  tree.SetAllowNetwork(true);
  EXPECT_EQ(Fake.Listed, listed);

  // Network drives go; the selection falls back to the first drive's last folder.
  tree.SelectDir(Disk + "beta");
  // Dropping network drives rebuilds the tree. The selection on the disk survives this, and
  // survives restoring the network too.
  tree.SetAllowNetwork(false);
  EXPECT_EQ(Texts(tree.Items()),
            (std::vector<std::string>{"Disk", "STICK", "DVD", "flat", "single"}));
  EXPECT_EQ(tree.GetSelectedDir(), Disk + "beta/");
  tree.SetAllowNetwork(true);
  EXPECT_EQ(tree.Items().size(), 6u);
  EXPECT_EQ(tree.GetSelectedDir(), Disk + "beta/");

  // When the selected share goes, the selection falls back to the disk's recorded last folder,
  // beta. A real type change then reloads and still keeps beta, a normal folder.
  tree.SelectDir(tmp / "share/docs");
  tree.SetAllowNetwork(false);
  EXPECT_EQ(tree.GetSelectedDir(), Disk + "beta/") << "the first readable drive's last folder";
  tree.SetDirType({dtNormal});
  EXPECT_EQ(tree.GetSelectedDir(), Disk + "beta/");
}

TEST_F(DirTreeModel, OnAddDirKeepsFoldersAndDrivesOut) {
  std::vector<std::string> asked;
  TDirTreeCore tree(&Fake);
  // Setting doAdd to false refuses a path: a refused folder is left out, and a drive whose root is
  // refused is left out too.
  tree.OnAddDir = [&](const std::string& path, bool& doAdd) {
    asked.push_back(path);
    if (path == Disk + "gamma/" || path == tmp / "single/only/" || path == tmp / "flat/")
      doAdd = false;
  };
  tree.CreateWnd();
  // The drive refused, and the one whose only folder is refused has no open button.
  EXPECT_EQ(Texts(tree.Items()),
            (std::vector<std::string>{"Disk", "STICK", "DVD", "share on srv", "single"}));
  // With flat refused, index 4 is single. Its only folder was refused, so it gets not even a
  // placeholder.
  EXPECT_TRUE(Root(tree, 4)->Children.empty());
  // A drive is offered before any of its folders.
  EXPECT_EQ(asked.front(), Disk);
  tree.BeforeExpand(*Root(tree, 0));
  EXPECT_EQ(Child(Root(tree, 0), "gamma"), nullptr);
  EXPECT_NE(Child(Root(tree, 0), "beta"), nullptr);
  EXPECT_NE(std::find(asked.begin(), asked.end(), Disk + "Alpha/one/"), asked.end())
      << "children are asked for when read ahead";
  tree.SelectDir(Disk + "gamma");
  // A refused folder cannot be selected, so nothing is.
  EXPECT_EQ(tree.GetSelectedDir(), "?");
}

TEST_F(DirTreeModel, RemovableDriveWithoutMediumOpensEmpty) {
  TDirTreeCore tree(&Fake);
  tree.CreateWnd();
  TDirNode* dvd = Root(tree, 2);
  TDirNode* stick = Root(tree, 1);
  // The DVD is not ready, so opening marks it read with no children and never lists it.
  tree.BeforeExpand(*dvd);
  EXPECT_TRUE(dvd->Children.empty());
  EXPECT_TRUE(tree.NodeRead(*dvd));
  EXPECT_EQ(Fake.Listed.count(tmp / "nomedia/"), 0u);
  tree.BeforeExpand(*dvd);  // stays empty until the next ReadDrives
  EXPECT_TRUE(dvd->Children.empty());
  tree.BeforeExpand(*stick);
  EXPECT_EQ(Texts(stick->Children), std::vector<std::string>{"photos"});
  // Reading the drives again restores the "u**" placeholder, so the DVD can be tried once more.
  tree.ReadDrives();
  EXPECT_EQ(Texts(Root(tree, 2)->Children), std::vector<std::string>{"u**"});
}

TEST_F(DirTreeModel, SelectDirOpensThePathAndRecordsTheDrivesLastFolder) {
  TDirTreeCore tree(&Fake);
  tree.CreateWnd();
  tree.SelectDir(Disk + "Alpha/one");  // no trailing "/"
  EXPECT_EQ(tree.GetSelectedDir(), Disk + "Alpha/one/");
  TDirNode* sel = tree.Selected();
  ASSERT_TRUE(sel);
  EXPECT_EQ(sel->Text, "one");
  // The parents are open and read one level ahead; the node itself is read.
  EXPECT_TRUE(Root(tree, 0)->Expanded);
  EXPECT_TRUE(sel->Parent->Expanded);
  EXPECT_FALSE(sel->Expanded);
  EXPECT_EQ(Texts(sel->Children), std::vector<std::string>{"deep"});
  // Siblings are read ahead too: gamma, beside the opened Alpha.
  EXPECT_TRUE(tree.NodeRead(*Child(Root(tree, 0), "gamma")));
  EXPECT_EQ(tree.LastDir(Disk), Disk + "Alpha/one/");

  // The selected path, a missing one, one outside every drive: nothing changes.
  const auto listed = Fake.Listed;
  // The path already selected, with and without '/', a missing folder, a file, a path outside
  // every drive and an empty string. Each keeps the selection and lists nothing.
  for (const std::string& p : {Disk + "Alpha/one/", Disk + "Alpha/one", Disk + "nothing",
                               tmp / "disk/beta/f.txt", std::string("/proc"), std::string()}) {
    SCOPED_TRACE(p);
    tree.SelectDir(p);
    EXPECT_EQ(tree.Selected(), sel);
  }
  EXPECT_EQ(Fake.Listed, listed);

  // Spelled with "." and "//"; a drive root; another drive.
  tree.SelectDir(tmp / "disk/./Alpha//two");
  EXPECT_EQ(tree.GetSelectedDir(), Disk + "Alpha/two/");
  tree.SelectDir(tmp / "stick");
  EXPECT_EQ(tree.GetSelectedDir(), tmp / "stick/");
  // Each drive keeps its own last folder: the stick's is its root, while the disk keeps
  // Alpha/two/.
  EXPECT_EQ(tree.LastDir(tmp / "stick/"), tmp / "stick/");
  EXPECT_EQ(tree.LastDir(Disk), Disk + "Alpha/two/");

  // A hidden folder cannot be reached when hidden folders are not shown.
  tree.SetDirType({dtNormal});
  tree.SelectDir(Disk + ".hidden/in");
  EXPECT_EQ(tree.GetSelectedDir(), tmp / "stick/");
}

TEST_F(DirTreeModel, UserSelectionUpdatesLastDirsPlaceholdersSelectNothing) {
  TDirTreeCore tree(&Fake);
  tree.CreateWnd();
  tree.BeforeExpand(*Root(tree, 0));
  tree.UserSelected(Child(Root(tree, 0), "beta"));
  EXPECT_EQ(tree.GetSelectedDir(), Disk + "beta/");
  EXPECT_EQ(tree.LastDir(Disk), Disk + "beta/");
  // A placeholder selects nothing, and neither does null. The disk's last folder is unchanged.
  tree.UserSelected(Root(tree, 1)->Children.front().get());  // the "u**" placeholder
  EXPECT_EQ(tree.GetSelectedDir(), "?");
  tree.UserSelected(nullptr);
  EXPECT_EQ(tree.GetSelectedDir(), "?");
  EXPECT_EQ(tree.LastDir(Disk), Disk + "beta/");
}

TEST_F(DirTreeModel, LastDirsStartAtTheCurrentFolderOnItsDrive) {
  const std::string saved = GetCurrentDir();
  // The current folder is captured when the tree is constructed, not at CreateWnd, so it can be
  // restored before CreateWnd.
  ChDir(Disk + "gamma");
  TDirTreeCore tree(&Fake);
  ChDir(saved);
  tree.CreateWnd();
  EXPECT_EQ(tree.LastDir(Disk), Disk + "gamma/");
  EXPECT_EQ(tree.LastDir(tmp / "stick/"), tmp / "stick/");
  // There is one last folder per drive; drives other than the current folder's start at their
  // root.
  EXPECT_EQ(tree.LastDirs().size(), 6u);
  // With nothing selected, Reload goes to the first readable drive's last folder.
  tree.Reload();
  EXPECT_EQ(tree.GetSelectedDir(), Disk + "gamma/");
}

TEST_F(DirTreeModel, ReloadFallsBackToTheDriveWhenTheFolderWent) {
  TDirTreeCore tree(&Fake);
  tree.CreateWnd();
  tree.SelectDir(Disk + "Zulu");
  ASSERT_TRUE(RemoveTree(Disk + "Zulu"));
  tree.Reload();
  // The selected folder no longer exists, so Reload selects the drive that held it.
  EXPECT_EQ(tree.GetSelectedDir(), Disk);
  // Without a selection to keep: the first drive that is not removable, at its last folder,
  // or the drive itself when that folder went.
  Fake.DriveList.erase(Fake.DriveList.begin());
  tmp.Write("flat/sub/f.txt", "x");
  tree.ReadDrives();
  tree.SelectDir(tmp / "flat/sub");
  ASSERT_EQ(tree.LastDir(tmp / "flat/"), tmp / "flat/sub/");
  tree.SelectDir(tmp / "share/docs");
  ASSERT_TRUE(RemoveTree(tmp / "share/docs"));
  ASSERT_TRUE(RemoveTree(tmp / "flat/sub"));
  // Dropping the network loses the share selection. Flat's last folder is gone too, so its root is
  // selected and its last folder reset to it.
  tree.SetAllowNetwork(false);
  EXPECT_EQ(tree.GetSelectedDir(), tmp / "flat/");
  EXPECT_EQ(tree.LastDir(tmp / "flat/"), tmp / "flat/");
}

TEST_F(DirTreeModel, DrivesThatCannotBeListedLeaveTheTreeAsItWas) {
  TDirTreeCore tree(&Fake);
  tree.CreateWnd();
  tree.SelectDir(Disk + "beta");
  Fake.FailDrives = true;
  // Both calls throw from the drive listing and leave the items and the selection as they were.
  EXPECT_THROW(tree.ReadDrives(), EInOutError);
  EXPECT_THROW(tree.Reload(), EInOutError);
  EXPECT_TRUE(tree.TreeReady());
  EXPECT_EQ(tree.Items().size(), 6u);
  EXPECT_EQ(tree.GetSelectedDir(), Disk + "beta/");
  // Folders that cannot be listed just have no children.
  Fake.FailDrives = false;
  // With the disk's folder removed, its listing fails, so the drive gets no placeholder and
  // opening it finds nothing.
  ASSERT_TRUE(RemoveTree(Disk));
  tree.ReadDrives();
  EXPECT_TRUE(Root(tree, 0)->Children.empty());
  tree.BeforeExpand(*Root(tree, 0));
  EXPECT_TRUE(Root(tree, 0)->Children.empty());
}

}  // namespace
