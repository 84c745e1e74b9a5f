// TDirTree: the tree of drives and folders of the directory chooser, an Fl_Tree that shows a
// TDirTreeCore (DirTreeModel.h) with icons of our own.
#pragma once
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Tree.H>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/Events.h"
#include "widgets/DirTreeModel.h"

// The tree's image list: our icons by image index (TDirIcon).
class TDirIcons {
public:
  TDirIcons();
  int Count() const { return int(FImages.size()); }
  Fl_Image* Image(int index) const;  // null for an unknown index

private:
  std::vector<std::vector<uint8_t>> FPixels;  // the images point into these
  std::vector<std::unique_ptr<Fl_RGB_Image>> FImages;
};

// The drives are read when the tree's window is first shown (ReadOnStart) or by ReadDrives
// once it has been; folders are read as nodes open. Set OnChange and the other events here,
// not the Fl_Tree callback, which the tree uses itself. Handlers that throw end with the
// application's error box.
class TDirTree : public Fl_Tree, public TDirTreeCore {
public:
  // Reads through source (the system's drives and folders when null); source must outlive
  // the tree.
  TDirTree(int x, int y, int w, int h, TDriveSource* source = nullptr);
  ~TDirTree() override;

  const TDirIcons& ShellIcons() const { return FShellIcons; }
  // The node an item shows (null for the hidden root item).
  TDirNode* NodeOf(const Fl_Tree_Item* item) const;
  Fl_Tree_Item* ItemOf(const TDirNode* node) const;

  // After the selection has changed (by the user or from code).
  TNotifyEvent OnChange;
  // A node is about to open, its folders read; AllowExpansion false keeps it closed.
  std::function<void(TDirNode& Node, bool& AllowExpansion)> OnExpanding;
  std::function<void(TDirNode& Node)> OnCollapsed;

  int handle(int event) override;
  void draw() override;

protected:
  void ViewBusy(bool busy) override;
  void ViewEndUpdate() override;
  void ViewProcessMessages() override;
  void ViewCleared() override;
  void ViewNodeAdded(TDirNode& node) override;
  void ViewChildrenDeleting(TDirNode& node) override;
  void ViewExpand(TDirNode& node) override;
  void ViewSelect(TDirNode* node, bool makeTop) override;
  void ViewSelectionMoved(TDirNode* from, TDirNode* to) override;
  void SelectionChanged(TDirNode* node) override;

private:
  static void TreeCallback(Fl_Widget* w, void* data);
  void ItemEvent(Fl_Tree_Item* item, Fl_Tree_Reason reason);
  // Moves the focus box off the item's descendants before they go.
  void KeepFocusOff(Fl_Tree_Item* item);

  TDirIcons FShellIcons;
  int FBusyDepth = 0;
  bool FInShow = false;
  TDirNode* FPendingTop = nullptr;  // to scroll to the top once the items are laid out
};
