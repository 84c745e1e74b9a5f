// Protects the directory tree on the screen: drives read when its window is first shown, items
// that mirror the nodes with our icons, opening by key and by a click through the X server,
// selection by click, SelectDir scrolling the folder to the top, and rebuilding under a focus.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include <cstdlib>
#include <string>

#include "tests/ui/FltkDriver.h"
#include "tests/widgets/DirTreeFakes.h"
#include "widgets/DirIcons.h"
#include "widgets/dirtree.h"

namespace {

class DirTreeGui : public ::testing::Test {
protected:
  void SetUp() override {
    fltk_test::OpenDisplay();
    Disk = MakeDirTreeFixture(tmp, Fake);
    Window = std::make_unique<Fl_Double_Window>(100, 100, 260, 170, "Tree test");
    Tree = new TDirTree(5, 5, 250, 160, &Fake);
    Tree->OnChange = [this] { ++Changes; };
    Window->end();
  }
  void TearDown() override {
    Window->hide();
    Fl::check();
  }
  // Shows the window and waits until it is mapped and drawn.
  void ShowAndWait() {
    Window->show();
    ASSERT_TRUE(fltk_test::WaitFor([&] { return Window->visible() && Window->damage() == 0; }));
    Fl::flush();
  }
  Fl_Tree_Item* Item(const std::string& label) {
    for (Fl_Tree_Item* i = Tree->first(); i; i = Tree->next(i))
      if (i->label() && label == i->label()) return i;
    return nullptr;
  }

  TTempDir tmp;
  std::string Disk;
  TFakeDrives Fake;
  std::unique_ptr<Fl_Double_Window> Window;
  TDirTree* Tree = nullptr;
  int Changes = 0;
};

TEST(DirIcons, SixIconsOfSixteenPixelsWithTransparentCorners) {
  std::vector<std::vector<uint8_t>> seen;
  for (int i = 0; i < diIconCount; ++i) {
    SCOPED_TRACE(i);
    const auto px = DirIconPixels(i);
    ASSERT_EQ(px.size(), size_t(16 * 16 * 4));
    EXPECT_EQ(px[3], 0) << "top-left pixel transparent";
    EXPECT_EQ(px[(16 * 16 - 1) * 4 + 3], 0) << "bottom-right pixel transparent";
    size_t opaque = 0;
    for (size_t p = 3; p < px.size(); p += 4) opaque += px[p] == 0xFF;
    EXPECT_GT(opaque, 40u);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), px), 0) << "every icon differs";
    seen.push_back(px);
  }
  EXPECT_TRUE(DirIconPixels(diIconCount).empty());
  EXPECT_TRUE(DirIconPixels(-1).empty());
}

TEST_F(DirTreeGui, ShowingTheWindowReadsTheDrivesWithTheirIcons) {
  EXPECT_EQ(Tree->root()->children(), 0);
  EXPECT_FALSE(Tree->WindowCreated());
  ShowAndWait();
  ASSERT_EQ(Tree->root()->children(), 6);
  const char* labels[] = {"Disk", "STICK", "DVD", "share on srv", "flat", "single"};
  const int icons[] = {diDrive, diRemovable, diRemovable, diNetwork, diDrive, diHome};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(labels[i]);
    Fl_Tree_Item* item = Tree->root()->child(i);
    EXPECT_STREQ(item->label(), labels[i]);
    EXPECT_EQ(item->usericon(), Tree->ShellIcons().Image(icons[i]));
    EXPECT_EQ(Tree->NodeOf(item), Tree->Items()[size_t(i)].get());
    EXPECT_EQ(Tree->ItemOf(Tree->NodeOf(item)), item);
    EXPECT_TRUE(item->is_close());
  }
  // Openable as the nodes say: the disk and the removable drives, not the drive without folders.
  EXPECT_EQ(Item("Disk")->children(), 1);
  EXPECT_EQ(Item("DVD")->children(), 1);
  EXPECT_EQ(Item("flat")->children(), 0);
  EXPECT_EQ(Tree->GetSelectedDir(), "?");
}

TEST_F(DirTreeGui, RightKeyOpensAFolderAndAClickSelectsOne) {
  ShowAndWait();
  Tree->take_focus();
  Tree->set_item_focus(Item("Disk"));
  fltk_test::PressKey(Window.get(), FL_Right);
  Fl::flush();
  Fl_Tree_Item* disk = Item("Disk");
  ASSERT_TRUE(disk->is_open());
  ASSERT_EQ(disk->children(), 8);
  EXPECT_STREQ(disk->child(1)->label(), "Alpha");
  EXPECT_EQ(disk->child(1)->children(), 2) << "read one level ahead";
  EXPECT_TRUE(Tree->Items()[0]->Expanded);

  Fl_Tree_Item* beta = Item("beta");
  ASSERT_TRUE(beta);
  ASSERT_TRUE(fltk_test::WaitFor([&] { return beta->label_w() > 0; }));
  Fl::e_x = beta->label_x() + 8;
  Fl::e_y = beta->label_y() + beta->label_h() / 2;
  Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
  Fl::e_state = FL_BUTTON1;
  Fl::handle(FL_PUSH, Window.get());
  Fl::e_state = 0;
  Fl::handle(FL_RELEASE, Window.get());
  EXPECT_EQ(Tree->GetSelectedDir(), Disk + "beta/");
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(beta->usericon(), Tree->ShellIcons().Image(diFolderOpen));
  EXPECT_EQ(Tree->LastDir(Disk), Disk + "beta/");

  // Another one: the first goes back to the closed folder.
  Tree->SelectDir(Disk + "gamma");
  EXPECT_EQ(beta->usericon(), Tree->ShellIcons().Image(diFolder));
  EXPECT_TRUE(Item("gamma")->is_selected());
  EXPECT_FALSE(beta->is_selected());
  EXPECT_EQ(Changes, 2);
}

TEST_F(DirTreeGui, ClickOnTheOpenButtonThroughTheXServer) {
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
  ShowAndWait();
  Fl_Tree_Item* dvd = Item("DVD");
  Fl_Tree_Item* stick = Item("STICK");
  ASSERT_TRUE(fltk_test::WaitFor([&] { return stick->label_w() > 0; }));
  // The open button: the point of the item's row that FLTK takes for it.
  auto clickOpener = [&](Fl_Tree_Item* item) {
    const int y = item->y() + item->h() / 2;
    int x = item->x();
    Fl::e_y = y;
    for (Fl::e_x = x; !item->event_on_collapse_icon(Tree->prefs()); Fl::e_x = ++x)
      ASSERT_LT(x, item->label_x()) << "no open button";
    fltk_test::TBackground xdotool(
        "timeout 10 xdotool search --sync --onlyvisible --name '^Tree test$' mousemove --sync "
        "--window %1 " + std::to_string(x) + " " + std::to_string(y) + " click 1 >/dev/null 2>&1");
    EXPECT_EQ(xdotool.Finish(10), 0);
  };
  clickOpener(stick);
  ASSERT_TRUE(fltk_test::WaitFor([&] { return stick->is_open(); }));
  ASSERT_EQ(stick->children(), 1);
  EXPECT_STREQ(stick->child(0)->label(), "photos");

  // A drive without a medium loses its open button and shows nothing.
  dvd = Item("DVD");
  Fl::flush();
  clickOpener(dvd);
  ASSERT_TRUE(fltk_test::WaitFor([&] { return dvd->is_open(); }));
  EXPECT_EQ(dvd->children(), 0);
  EXPECT_EQ(Tree->GetSelectedDir(), "?") << "opening selects nothing";
}

TEST_F(DirTreeGui, SelectDirScrollsTheFolderToTheTop) {
  ShowAndWait();
  Tree->SelectDir(Disk + "alpha2");  // enough rows below it to come to the top
  Fl_Tree_Item* folder = Item("alpha2");
  ASSERT_TRUE(folder);
  EXPECT_TRUE(folder->is_selected());
  EXPECT_TRUE(Item("Disk")->is_open());
  EXPECT_TRUE(fltk_test::WaitFor([&] {
    Fl::flush();
    return folder->y() >= Tree->y() && folder->y() <= Tree->y() + 6;
  })) << folder->y() << " vs " << Tree->y();
  EXPECT_EQ(Changes, 1);
}

TEST_F(DirTreeGui, RebuildingWhileADeepItemHasTheFocus) {
  ShowAndWait();
  Tree->SelectDir(Disk + "Alpha/one");
  Tree->take_focus();
  Fl::flush();
  ASSERT_EQ(Tree->get_item_focus(), Item("one"));
  Tree->Reload();
  Fl::flush();
  EXPECT_EQ(Tree->GetSelectedDir(), Disk + "Alpha/one/");
  EXPECT_EQ(Tree->get_item_focus(), Item("one"));
  // Keys move through the new items, not freed ones.
  fltk_test::PressKey(Window.get(), FL_Down);
  fltk_test::PressKey(Window.get(), FL_Up);
  fltk_test::PressKey(Window.get(), FL_Right);
  Fl::flush();
  EXPECT_TRUE(Item("deep"));
  Tree->ReadDrives();
  Fl::flush();
  EXPECT_EQ(Tree->get_item_focus(), nullptr);
  EXPECT_EQ(Tree->GetSelectedDir(), "?");
  EXPECT_EQ(Tree->root()->children(), 6);
}

}  // namespace
