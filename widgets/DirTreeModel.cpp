// The directory tree's nodes and their reading, filtering, sorting and selection.
#include "widgets/DirTreeModel.h"

#include <algorithm>
#include <cstring>

#include "base/FileSystem.h"
#include "base/Paths.h"

namespace {

// This is the first character of every PathList entry: 'u' until the node's sub-folders have been
// read, then 'i'. The rest of the entry is the path with its trailing delimiter.
constexpr char kUnread = 'u', kRead = 'i';

struct TKindIcon {
  TDriveKind Kind;
  TDirIcon Icon;
};
const TKindIcon kDriveIcons[] = {
    {TDriveKind::Root, diDrive},          {TDriveKind::Home, diHome},
    {TDriveKind::Fixed, diDrive},         {TDriveKind::Removable, diRemovable},
    {TDriveKind::CdRom, diRemovable},     {TDriveKind::Network, diNetwork},
};

// Kinds missing from kDriveIcons fall back to the disk icon.
TDirIcon DriveIcon(TDriveKind kind) {
  for (const TKindIcon& k : kDriveIcons)
    if (k.Kind == kind) return k.Icon;
  return diDrive;
}

// Drives whose contents are not looked at before the user opens them.
bool LookedIntoOnOpen(TDriveKind kind) {
  return kind == TDriveKind::Removable || kind == TDriveKind::CdRom;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  // A prefix longer than s never compares equal, so no length check is needed first.
  return s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

bool DirNameLess(const std::string& a, const std::string& b) {
  // Names that are equal except for case are then ordered by their bytes, so "Doc" sorts before
  // "doc" and two different names never compare equal.
  const int order = std::strcoll(LowerCase(a).c_str(), LowerCase(b).c_str());
  return order != 0 ? order < 0 : a < b;
}

// Hourglass and begin/end update for the length of one operation, after failure as after
// success.
class TDirTreeCore::TBusy {
public:
  // Busy is shown before the update begins and is cleared after it ends, and the destructor
  // mirrors this order, so an exception inside the operation still restores the view.
  explicit TBusy(TDirTreeCore& tree) : FTree(tree) {
    FTree.ViewBusy(true);
    FTree.ViewBeginUpdate();
  }
  ~TBusy() {
    FTree.ViewEndUpdate();
    FTree.ViewBusy(false);
  }

private:
  TDirTreeCore& FTree;
};

// The start folder is the folder that is current at construction.
TDirTreeCore::TDirTreeCore(TDriveSource* source) : FSource(source), FStartDir(GetCurrentDir()) {
  if (!FSource) {
    FOwnSource = std::make_unique<TSystemDrives>();
    FSource = FOwnSource.get();
  }
}

// From here on, SelectionChanged leaves LastDirs alone.
TDirTreeCore::~TDirTreeCore() { FTreeReady = false; }

void TDirTreeCore::SetDirType(tDirType value) {
  if (value == FDirType) return;
  FDirType = value;
  // Reload reads again only once the window exists.
  Reload();
}

void TDirTreeCore::SetAllowNetwork(bool value) {
  if (value == FAllowNetwork) return;
  FAllowNetwork = value;
  Reload();
}

void TDirTreeCore::CreateWnd() {
  FWindowCreated = true;
  if (ReadOnStart) ReadDrives();
}

std::string TDirTreeCore::NodePath(const TDirNode& node) const {
  if (node.Data < 0 || node.Data >= FPathList.Count()) return std::string();
  // Drops the read mark; a placeholder (Data -1) or an index outside the list gives an empty
  // string.
  return FPathList[node.Data].substr(1);
}

bool TDirTreeCore::NodeRead(const TDirNode& node) const {
  return node.Data >= 0 && node.Data < FPathList.Count() && FPathList[node.Data][0] == kRead;
}

std::string TDirTreeCore::LastDir(const std::string& root) const {
  const auto it = FLastDirs.find(root);
  return it == FLastDirs.end() ? root : it->second;
}

bool TDirTreeCore::AcceptAttr(uint32_t attributes) const {
  // With dtAll every folder passes. Otherwise each hidden, system or archive bit must be allowed,
  // and a folder with none of these bits needs dtNormal. For example, with {dtNormal} a hidden
  // folder is refused and a plain one accepted; with {dtHidden} a hidden folder passes and a plain
  // one does not. dtReadonly is never looked at.
  if (FDirType.Contains(dtAll)) return true;
  const bool hidden = attributes & faHidden, system = attributes & faSysFile,
             archive = attributes & faArchive;
  if ((hidden && !FDirType.Contains(dtHidden)) || (system && !FDirType.Contains(dtSystem)) ||
      (archive && !FDirType.Contains(dtArchive)))
    return false;
  return FDirType.Contains(dtNormal) || hidden || system || archive;
}

bool TDirTreeCore::Refused(const std::string& path) const {
  // Without a handler, every path is accepted.
  if (!OnAddDir) return false;
  bool doAdd = true;
  OnAddDir(path, doAdd);
  return !doAdd;
}

TDirNode& TDirTreeCore::AddNode(TDirNode* parent, const std::string& path,
                                const std::string& text, int image, int selectedImage) {
  // The path is stored once, marked unread, and the node keeps its index. Entries are only removed
  // when ReadDrives clears the whole list.
  FPathList.Add(kUnread + IncludeTrailingPathDelimiter(path));
  auto node = std::make_unique<TDirNode>();
  node->Text = text;
  node->Data = FPathList.Count() - 1;
  node->ImageIndex = image;
  node->SelectedIndex = selectedImage;
  node->Parent = parent;
  auto& siblings = parent ? parent->Children : FItems;
  siblings.push_back(std::move(node));
  // The view hears of the node only after it sits among its parent's children.
  ViewNodeAdded(*siblings.back());
  // Nodes are held by unique_ptr, so the returned reference stays valid when siblings grows.
  return *siblings.back();
}

TDirNode& TDirTreeCore::AddDriveNode(const TDrive& drive) {
  const TDirIcon icon = DriveIcon(drive.Kind);
  return AddNode(nullptr, drive.Root, drive.DisplayName, icon, icon);
}

TDirNode& TDirTreeCore::AddDirNode(TDirNode& parent, const std::string& path) {
  // The node's text is the last component of its path.
  return AddNode(&parent, path, ExtractFileName(ExcludeTrailingPathDelimiter(path)), diFolder,
                 diFolderOpen);
}

void TDirTreeCore::AddPlaceholder(TDirNode& node, const char* text) {
  // A placeholder gets no PathList entry and keeps Data -1.
  auto child = std::make_unique<TDirNode>();
  child->Text = text;
  child->Parent = &node;
  node.Children.push_back(std::move(child));
  ViewNodeAdded(*node.Children.back());
}

void TDirTreeCore::DeleteChildren(TDirNode& node) {
  if (node.Children.empty()) return;
  // The selection never stays on a node that goes.
  for (TDirNode* n = FSelected; n; n = n->Parent)
    if (n->Parent == &node) {
      // FSelected, or one of its ancestors, is a direct child of node, so the selection lies in
      // the subtree being cleared.
      SetSelected(nullptr);
      break;
    }
  // The view is told while the children still exist.
  ViewChildrenDeleting(node);
  node.Children.clear();
}

void TDirTreeCore::ReadDrives() {
  // A call made while a rebuild is already running returns at once.
  if (!FWindowCreated || FReading) return;
  FReading = true;
  struct TClearReading {
    bool& Flag;
    // Resets the flag on every way out, exceptions included.
    ~TClearReading() { Flag = false; }
  } clearReading{FReading};
  // Listed first: when the drives cannot be read, the tree stays as it was.
  const std::vector<TDrive> drives = FSource->Drives(FAllowNetwork);

  // While this is false, selection changes made during the rebuild are not written to LastDirs.
  FTreeReady = false;
  TBusy busy(*this);
  FPathList.Clear();
  // The selection and the view are cleared before the nodes are freed, so neither points at a
  // destroyed node.
  SetSelected(nullptr);
  ViewCleared();
  FItems.clear();
  ViewProcessMessages();
  for (const TDrive& drive : drives) {
    // Network drives are skipped here as well, whatever the source returned.
    if (drive.Kind == TDriveKind::Network && !FAllowNetwork) continue;
    if (Refused(drive.Root)) continue;
    TDirNode& node = AddDriveNode(drive);
    // Removable and optical drives are not touched until they are opened; every other drive is
    // probed for a first sub-folder.
    if (LookedIntoOnOpen(drive.Kind))
      AddPlaceholder(node, kUnreadDrivePlaceholder);
    else
      HasSubDirs(node);
    // emplace keeps an existing entry, so a drive's last folder survives a reload.
    FLastDirs.emplace(drive.Root, drive.Root);
  }
  // The drive that holds the current folder starts at that folder, once.
  if (TDirNode* current = DeepestRootOf(FStartDir)) {
    // For example, with FStartDir /home/u/src and roots / and /home/u/, the deepest root is
    // /home/u/. If its entry is still the root, it becomes /home/u/src/.
    const std::string root = NodePath(*current);
    if (FLastDirs[root] == root) FLastDirs[root] = IncludeTrailingPathDelimiter(FStartDir);
    FStartDir.clear();
  }
  FTreeReady = true;
}

void TDirTreeCore::HasSubDirs(TDirNode& node) {
  // A node that was already read keeps its real children.
  if (NodeRead(node)) return;
  const std::string path = NodePath(node);
  FSource->EnumSubDirs(path, [&](const TSubDir& sub) {
    // Returning false ends the listing at the first accepted folder, after adding one placeholder;
    // refused or filtered folders let the listing continue.
    if (Refused(path + sub.Name + "/") || !AcceptAttr(sub.Attr)) return true;
    AddPlaceholder(node, kHasSubDirsPlaceholder);
    return false;
  });
}

void TDirTreeCore::ReadSubDirs(TDirNode* node) {
  if (!node || node->IsPlaceholder() || NodeRead(*node)) return;
  const std::string path = NodePath(*node);
  bool ready = true;
  // Only a drive that still holds its unread placeholder is asked whether a medium is present.
  if (!node->Parent && !node->Children.empty() &&
      node->Children.front()->Text == kUnreadDrivePlaceholder)
    ready = FSource->DriveReady(path);
  // Placeholders and any earlier children are removed before the real children are added.
  DeleteChildren(*node);
  // Marked read also when the drive is not ready: it shows nothing until the next ReadDrives.
  FPathList[node->Data][0] = kRead;
  if (!ready) return;

  // A folder that cannot be listed (whole or in part) shows what could be read.
  std::vector<std::string> sortList;
  FSource->EnumSubDirs(path, [&](const TSubDir& sub) {
    if (!Refused(path + sub.Name + "/") && AcceptAttr(sub.Attr)) sortList.push_back(sub.Name);
    return true;
  });
  // All names are gathered and sorted before any node is added, so children always appear in
  // DirNameLess order.
  std::sort(sortList.begin(), sortList.end(), DirNameLess);
  for (const std::string& name : sortList) AddDirNode(*node, path + name);
}

void TDirTreeCore::BeforeExpand(TDirNode& node) {
  // The whole read, including the read ahead, runs inside one update with the hourglass shown.
  TBusy busy(*this);
  ReadSubDirs(&node);
  // One level ahead: the children that have sub-folders show as openable.
  for (auto& child : node.Children) ReadSubDirs(child.get());
}

// Only the view is told here; LastDirs changes only through SelectionChanged.
void TDirTreeCore::SetSelected(TDirNode* node) {
  if (node == FSelected) return;
  TDirNode* from = FSelected;
  FSelected = node;
  ViewSelectionMoved(from, node);
}

void TDirTreeCore::UserSelected(TDirNode* node) {
  // A placeholder cannot be selected: choosing one clears the selection.
  if (node && node->IsPlaceholder()) node = nullptr;
  SetSelected(node);
  if (node) SelectionChanged(node);
}

void TDirTreeCore::Select(TDirNode& node, bool makeTop) {
  // Parents open as they would for the user, each read one level ahead.
  std::vector<TDirNode*> parents;
  // Parents are collected root first, so each one opens before its children.
  for (TDirNode* p = node.Parent; p; p = p->Parent) parents.insert(parents.begin(), p);
  for (TDirNode* p : parents)
    if (!p->Expanded) {
      BeforeExpand(*p);
      p->Expanded = true;
      ViewExpand(*p);
    }
  SetSelected(&node);
  ViewSelect(&node, makeTop);
  SelectionChanged(&node);
}

void TDirTreeCore::SelectionChanged(TDirNode* node) {
  if (!FTreeReady || !node || node->Data < 0 || node->Data >= FPathList.Count()) return;
  // The entry is keyed by the drive's root path and holds the node's own path.
  if (TDirNode* root = RootOf(node)) FLastDirs[NodePath(*root)] = NodePath(*node);
}

TDirNode* TDirTreeCore::RootOf(TDirNode* node) const {
  while (node && node->Parent) node = node->Parent;
  return node;
}

TDirNode* TDirTreeCore::DeepestRootOf(const std::string& path) const {
  // Roots end with a delimiter, so /home/u/ does not claim /home/user. When roots nest, the
  // longest matching root wins.
  const std::string p = IncludeTrailingPathDelimiter(path);
  TDirNode* best = nullptr;
  size_t bestLength = 0;
  for (const auto& root : FItems) {
    const std::string r = NodePath(*root);
    if (StartsWith(p, r) && (!best || r.size() > bestLength)) {
      best = root.get();
      bestLength = r.size();
    }
  }
  return best;
}

std::string TDirTreeCore::GetSelectedDir() const {
  // A node with an empty path, such as a placeholder, also gives "?".
  if (!FSelected) return "?";
  const std::string path = NodePath(*FSelected);
  return path.empty() ? "?" : path;
}

void TDirTreeCore::SelectDir(const std::string& path) {
  if (path.empty() || !FWindowCreated) return;
  // The path is normalized to the same form as NodePath, so the comparisons below match.
  const std::string target = IncludeTrailingPathDelimiter(ExpandFileName(path));
  if (target == GetSelectedDir()) return;
  TDirNode* root = DeepestRootOf(target);
  // A drive root itself needs no IsDirectory check.
  if (!root || (NodePath(*root) != target && !FSource->IsDirectory(target))) return;

  TBusy busy(*this);
  // Down from the drive, one folder per level; every level is read on the way.
  TDirNode* node = root;
  ReadSubDirs(node);
  std::string prefix = NodePath(*root);
  while (prefix != target) {
    // Each pass adds one component: going from /home/u/ towards /home/u/src/a/, the next slash
    // after the prefix gives /home/u/src/.
    const size_t slash = target.find('/', prefix.size());
    prefix = target.substr(0, slash + 1);
    const auto& candidates = node->Children;
    const auto found = std::find_if(candidates.begin(), candidates.end(), [&](const auto& c) {
      return !c->IsPlaceholder() && NodePath(*c) == prefix;
    });
    if (found == candidates.end()) return;  // refused, filtered out or gone: no change
    node = found->get();
    ReadSubDirs(node);
  }
  Select(*node, true);
}

void TDirTreeCore::Reload() {
  if (!FWindowCreated) return;
  // The selection is remembered as a path, because ReadDrives destroys every node.
  const bool hadSelection = FSelected != nullptr;
  const std::string remembered = GetSelectedDir();
  ReadDrives();
  if (hadSelection) SelectDir(remembered);
  // Done when there is no drive, or when the remembered folder was selected again.
  if (FItems.empty() || FSelected) return;
  // Otherwise, the drive that held the remembered folder is selected.
  if (hadSelection)
    if (TDirNode* root = DeepestRootOf(remembered)) SelectDir(NodePath(*root));
  if (FSelected) return;
  // The first drive that can be read without waiting for a medium (else the last one).
  TDirNode* drive = FItems.back().get();
  for (const auto& item : FItems)
    if (item->Children.empty() || item->Children.front()->Text != kUnreadDrivePlaceholder) {
      drive = item.get();
      break;
    }
  const std::string last = LastDir(NodePath(*drive));
  SelectDir(last);
  // If the last folder can no longer be reached, the drive node itself is selected.
  if (GetSelectedDir() != last) Select(*drive, false);
}
