// TDirTree: the Fl_Tree face of the directory tree. Items mirror the core's nodes (each item's
// user data is its node); FLTK's open, close and select callbacks drive the core.
#include "widgets/dirtree.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include "ui/Application.h"
#include "widgets/DirIcons.h"

// Fl_RGB_Image draws straight from the pixel array it is given, so FPixels keeps each icon's RGBA
// bytes (depth 4) for as long as its image exists.
TDirIcons::TDirIcons() {
  FPixels.reserve(diIconCount);
  for (int i = 0; i < diIconCount; ++i) {
    FPixels.push_back(DirIconPixels(i));
    FImages.push_back(
        std::make_unique<Fl_RGB_Image>(FPixels.back().data(), kDirIconSize, kDirIconSize, 4));
  }
}

Fl_Image* TDirIcons::Image(int index) const {
  // Any index outside 0 to Count() - 1, such as -1 or Count(), gives null, and the item then shows
  // no icon.
  return index >= 0 && index < Count() ? FImages[size_t(index)].get() : nullptr;
}

TDirTree::TDirTree(int x, int y, int w, int h, TDriveSource* source)
    : Fl_Tree(x, y, w, h), TDirTreeCore(source) {
  // The root item stays hidden; drives are its children, and NodeOf maps the root to null.
  showroot(0);
  selectmode(FL_TREE_SELECT_SINGLE);
  // The tree uses the Fl_Tree callback itself; users hook OnChange, OnExpanding and OnCollapsed
  // instead.
  callback(TreeCallback, this);
}

// Destroying() runs while the Fl_Tree base is still alive, since base destructors run only after
// this body.
TDirTree::~TDirTree() { Destroying(); }

TDirNode* TDirTree::NodeOf(const Fl_Tree_Item* item) const {
  // Fl_Tree::root() is not const, hence the const_cast.
  if (!item || item == const_cast<TDirTree*>(this)->root()) return nullptr;
  return static_cast<TDirNode*>(item->user_data());
}

Fl_Tree_Item* TDirTree::ItemOf(const TDirNode* node) const {
  return node ? static_cast<Fl_Tree_Item*>(node->ViewItem) : nullptr;
}

int TDirTree::handle(int event) {
  // The window-creation step: the first time the tree's window is shown.
  if (event == FL_SHOW && !WindowCreated()) {
    // FInShow stays set while CreateWnd runs, so ViewProcessMessages does not pump events before
    // the window is mapped.
    FInShow = true;
    FireEvent([this] { CreateWnd(); });
    FInShow = false;
  }
  return Fl_Tree::handle(event);
}

void TDirTree::draw() {
  Fl_Tree::draw();
  // Items have their places only once drawn: scroll now and draw again at once.
  if (TDirNode* top = FPendingTop) {
    FPendingTop = nullptr;
    if (Fl_Tree_Item* item = ItemOf(top)) {
      // The pending node may have lost its item in the meantime, in which case nothing is
      // scrolled.
      show_item_top(item);
      damage(FL_DAMAGE_ALL);  // a redraw asked for inside draw() would be dropped
      Fl_Tree::draw();
    }
  }
}

void TDirTree::TreeCallback(Fl_Widget* w, void*) {
  auto* tree = static_cast<TDirTree*>(w);
  tree->ItemEvent(tree->callback_item(), tree->callback_reason());
}

void TDirTree::ItemEvent(Fl_Tree_Item* item, Fl_Tree_Reason reason) {
  TDirNode* node = NodeOf(item);
  if (!node) return;
  switch (reason) {
    case FL_TREE_REASON_OPENED:
      // The node is marked expanded before OnExpanding runs. A veto closes the item with
      // docallback 0, so no CLOSED reason comes back here, and then un-marks the node.
      FireEvent([&] {
        BeforeExpand(*node);
        SetExpanded(*node, true);
        bool allow = true;
        if (OnExpanding) OnExpanding(*node, allow);
        if (!allow) {
          close(item, 0);
          SetExpanded(*node, false);
        }
      });
      redraw();
      break;
    case FL_TREE_REASON_CLOSED:
      SetExpanded(*node, false);
      if (OnCollapsed) FireEvent([&] { OnCollapsed(*node); });
      break;
    case FL_TREE_REASON_SELECTED:
      FireEvent([&] { UserSelected(node); });
      break;
    case FL_TREE_REASON_DESELECTED:
      // A deselect of any item other than the current selection is ignored, for example the old
      // item when single-select mode moves to a new one.
      if (node == Selected()) {
        UserSelected(nullptr);
        FireEvent(OnChange);
      }
      break;
    default:
      break;
  }
}

void TDirTree::SelectionChanged(TDirNode* node) {
  // The core's handling runs first; OnChange then covers selection changes made from code.
  TDirTreeCore::SelectionChanged(node);
  FireEvent(OnChange);
}

void TDirTree::ViewBusy(bool busy) {
  // Busy calls nest, and the cursor changes only at the outer edges. For example, true, true,
  // false, false gives depths 1, 2, 1, 0: the wait cursor is set at 1 on the way up and the
  // default cursor at 0 on the way down.
  FBusyDepth += busy ? 1 : -1;
  Fl_Window* win = window();
  if (win && win->shown() && (FBusyDepth == 0 || (busy && FBusyDepth == 1)))
    win->cursor(busy ? FL_CURSOR_WAIT : FL_CURSOR_DEFAULT);
}

void TDirTree::ViewEndUpdate() { redraw(); }

void TDirTree::ViewProcessMessages() {
  // Not while the window is being shown: its mapping is not done yet.
  if (!FInShow && window() && window()->shown()) Application.ProcessMessages();
}

void TDirTree::ViewCleared() {
  // The pending top and the focus are dropped before the items go, so neither is left pointing at
  // a deleted item.
  FPendingTop = nullptr;
  set_item_focus(nullptr);
  clear_children(root());
}

void TDirTree::ViewNodeAdded(TDirNode& node) {
  // A child's parent node must already have its item, because ViewItem is set only at the end of
  // this method.
  Fl_Tree_Item* parent = node.Parent ? ItemOf(node.Parent) : root();
  Fl_Tree_Item* item = add(parent, node.Text.c_str());
  item->user_data(&node);
  if (!node.IsPlaceholder()) item->usericon(FShellIcons.Image(node.ImageIndex));
  // Items start closed; the user's open then arrives as FL_TREE_REASON_OPENED, which reads the
  // folders.
  item->close();
  node.ViewItem = item;
}

// KeepFocusOff checks two things. If the focus is a child or deeper descendant of item, the focus
// moves to item itself. A pending top node anywhere below item is dropped.
void TDirTree::KeepFocusOff(Fl_Tree_Item* item) {
  for (Fl_Tree_Item* f = get_item_focus(); f; f = f->parent())
    if (f->parent() == item) {
      set_item_focus(item);
      break;
    }
  for (TDirNode* n = FPendingTop; n; n = n->Parent)
    if (ItemOf(n->Parent) == item) {
      FPendingTop = nullptr;
      break;
    }
}

void TDirTree::ViewChildrenDeleting(TDirNode& node) {
  Fl_Tree_Item* item = ItemOf(&node);
  KeepFocusOff(item);
  // The focus has to be moved before clear_children deletes the items it could point at.
  clear_children(item);
}

// docallback 0 keeps this open from re-entering ItemEvent and BeforeExpand.
void TDirTree::ViewExpand(TDirNode& node) { open(ItemOf(&node), 0); }

// ViewSelect deselects everything when the node is null or has no item. select_only and the other
// calls use no callback, so the core gets no SELECTED event back. makeTop only records the node,
// because draw() does the scrolling.
void TDirTree::ViewSelect(TDirNode* node, bool makeTop) {
  Fl_Tree_Item* item = ItemOf(node);
  if (!item) {
    deselect_all(nullptr, 0);
    return;
  }
  select_only(item, 0);
  set_item_focus(item);
  if (makeTop) FPendingTop = node;
  redraw();
}

void TDirTree::ViewSelectionMoved(TDirNode* from, TDirNode* to) {
  // The node losing the selection goes back to its ImageIndex icon, and the one gaining it gets
  // SelectedIndex; a null side is skipped.
  if (Fl_Tree_Item* item = ItemOf(from)) item->usericon(FShellIcons.Image(from->ImageIndex));
  if (Fl_Tree_Item* item = ItemOf(to)) item->usericon(FShellIcons.Image(to->SelectedIndex));
  if (!to) deselect_all(nullptr, 0);
  redraw();
}
