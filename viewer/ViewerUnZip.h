// What the viewer uses of the archive reader: the reader's properties, UnZip, FillList and
// the total-progress event. TVCLUnZip is behind it in the program; tests may put a fake.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "base/StringList.h"

class TViewerUnZip {
public:
  virtual ~TViewerUnZip() = default;
  std::string DestDir;
  std::string ZipName;
  TStringList FilesList;  // name patterns
  std::string Password;
  bool DoAll = false;
  std::function<void(int percent)> OnTotalPercentDone;
  std::function<void()> OnProcessMessages;  // called at every input refill

  // Extracts the selected entries into DestDir; returns how many were extracted (an entry
  // skipped for a wrong check byte still counts). Raises the reader's errors.
  virtual int UnZip() = 0;
  // One line per directory entry: name, "#" when encrypted, "@" when commented, then the
  // tab-separated columns.
  virtual void FillList(TStringList& lines) = 0;
};

class TDialogs;
// The archive reader of the zip subsystem behind the viewer's interface; its message boxes
// ("Unknown Compression Method") go to dialogs, which must outlive it.
std::unique_ptr<TViewerUnZip> CreateViewerUnZip(TDialogs& dialogs);
