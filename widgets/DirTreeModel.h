// The directory tree without a display: drives and folders as nodes read lazily one level
// ahead, the path list with its "u"/"i" marks, attribute filtering, sorting, selection and
// the last folder chosen per drive. TDirTree (dirtree.h) shows it in an Fl_Tree.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/StringList.h"
#include "platform/Drives.h"

// Which folders the tree shows, by their attributes (set bits 0x01 to 0x20).
enum tdirattr : uint8_t { dtReadonly, dtHidden, dtSystem, dtArchive, dtNormal, dtAll };

class tDirType {
public:
  constexpr tDirType() = default;
  constexpr tDirType(std::initializer_list<tdirattr> attrs) {
    for (tdirattr a : attrs) FBits = uint8_t(FBits | (1u << a));
  }
  constexpr bool Contains(tdirattr a) const { return (FBits >> a) & 1u; }
  constexpr uint8_t Bits() const { return FBits; }
  constexpr bool operator==(tDirType o) const { return FBits == o.FBits; }
  constexpr bool operator!=(tDirType o) const { return FBits != o.FBits; }

private:
  uint8_t FBits = 0;
};

// Called with a drive's root or a folder's path (trailing "/") before it enters the tree;
// setting DoAdd to false keeps it out.
using taddfileevent = std::function<void(const std::string& Filename, bool& DoAdd)>;

// The tree's icons, by image index.
enum TDirIcon { diFolder, diFolderOpen, diDrive, diHome, diRemovable, diNetwork, diIconCount };

// Texts of the placeholder children: a drive not looked into yet (removable, optical or of
// unknown kind), and a node known to have sub-folders.
constexpr const char* kUnreadDrivePlaceholder = "u**";
constexpr const char* kHasSubDirsPlaceholder = " ";

struct TDirNode {
  std::string Text;
  int Data = -1;  // index of the node's PathList entry; -1 for a placeholder
  int ImageIndex = diFolder, SelectedIndex = diFolderOpen;
  bool Expanded = false;
  TDirNode* Parent = nullptr;  // null for a drive
  std::vector<std::unique_ptr<TDirNode>> Children;
  void* ViewItem = nullptr;  // the item that shows the node, set by the view
  bool IsPlaceholder() const { return Data < 0; }
};

class TDirTreeCore {
public:
  // Reads through source (the system's drives and folders when null); source must outlive
  // the tree.
  explicit TDirTreeCore(TDriveSource* source = nullptr);
  virtual ~TDirTreeCore();
  TDirTreeCore(const TDirTreeCore&) = delete;
  TDirTreeCore& operator=(const TDirTreeCore&) = delete;

  taddfileevent OnAddDir;
  // Read the drives as soon as the window exists (CreateWnd). True in a new tree.
  bool ReadOnStart = true;
  tDirType DirType() const { return FDirType; }
  bool AllowNetwork() const { return FAllowNetwork; }
  // A different value is stored and the tree reloaded; the same value does nothing.
  void SetDirType(tDirType value);
  void SetAllowNetwork(bool value);

  // The tree's window exists: from now on the tree reads; the drives are read at once when
  // ReadOnStart. Before it, ReadDrives, Reload and SelectDir do nothing.
  void CreateWnd();
  bool WindowCreated() const { return FWindowCreated; }
  // Rebuilds the root level. Raises EInOutError (tree left as it was) when the drives cannot
  // be listed.
  void ReadDrives();
  // Rebuilds and selects again what was selected (else a drive's last folder, else a drive).
  void Reload();
  // Opens the tree along path (absolute, or relative to the current folder; with or without
  // a trailing "/") and selects its node. Nothing changes for a missing folder, the selected
  // one, or one that the tree cannot reach.
  void SelectDir(const std::string& path);
  // The selected node's path with a trailing "/"; "?" when nothing is selected.
  std::string GetSelectedDir() const;

  bool AcceptAttr(uint32_t attributes) const;

  // What the tree holds.
  bool TreeReady() const { return FTreeReady; }
  const TStringList& PathList() const { return FPathList; }
  const std::vector<std::unique_ptr<TDirNode>>& Items() const { return FItems; }
  TDirNode* Selected() const { return FSelected; }
  // The node's path (trailing "/") and whether its sub-folders were read.
  std::string NodePath(const TDirNode& node) const;
  bool NodeRead(const TDirNode& node) const;
  // The last folder selected under each drive (keyed by the drive's root); before any, the
  // drive's root, and for the drive that holds the current folder, that folder.
  const std::map<std::string, std::string>& LastDirs() const { return FLastDirs; }
  std::string LastDir(const std::string& root) const;

  // Events of the view: a node is about to open (reads it and its children), opened or
  // closed, chosen by the user (null: nothing selected).
  void BeforeExpand(TDirNode& node);
  void SetExpanded(TDirNode& node, bool expanded) { node.Expanded = expanded; }
  void UserSelected(TDirNode* node);

protected:
  // Hooks for the view; they do nothing here.
  virtual void ViewBeginUpdate() {}
  virtual void ViewEndUpdate() {}
  virtual void ViewBusy(bool /*busy*/) {}
  virtual void ViewProcessMessages() {}
  virtual void ViewCleared() {}                      // every node is about to go
  virtual void ViewNodeAdded(TDirNode& /*node*/) {}  // appended to its parent's children
  virtual void ViewChildrenDeleting(TDirNode& /*node*/) {}
  virtual void ViewExpand(TDirNode& /*node*/) {}     // open it without asking again
  virtual void ViewSelect(TDirNode* /*node*/, bool /*makeTop*/) {}  // selected from code
  virtual void ViewSelectionMoved(TDirNode* /*from*/, TDirNode* /*to*/) {}
  // After the selection has changed: LastDirs is updated here.
  virtual void SelectionChanged(TDirNode* node);
  // The tree is going away: selection changes are no longer recorded.
  void Destroying() { FTreeReady = false; }

private:
  class TBusy;
  TDirNode& AddNode(TDirNode* parent, const std::string& path, const std::string& text,
                    int image, int selectedImage);
  TDirNode& AddDriveNode(const TDrive& drive);
  TDirNode& AddDirNode(TDirNode& parent, const std::string& path);
  void AddPlaceholder(TDirNode& node, const char* text);
  void DeleteChildren(TDirNode& node);
  bool Refused(const std::string& path) const;
  void HasSubDirs(TDirNode& node);
  void ReadSubDirs(TDirNode* node);
  // Selects node from code, opening its parents first.
  void Select(TDirNode& node, bool makeTop);
  void SetSelected(TDirNode* node);
  TDirNode* RootOf(TDirNode* node) const;
  TDirNode* DeepestRootOf(const std::string& path) const;

  TDriveSource* FSource;
  std::unique_ptr<TDriveSource> FOwnSource;
  TStringList FPathList;
  std::map<std::string, std::string> FLastDirs;
  std::vector<std::unique_ptr<TDirNode>> FItems;
  TDirNode* FSelected = nullptr;
  std::string FStartDir;  // the current folder when the tree was made
  bool FTreeReady = false;
  bool FWindowCreated = false;
  bool FReading = false;
  tDirType FDirType{dtNormal, dtAll};
  bool FAllowNetwork = true;
};

// Orders folder names case-insensitively in the locale's order (exact order on a tie).
bool DirNameLess(const std::string& a, const std::string& b);
