// A scripted TDialogs for tests: records every message box and answers file dialogs and
// questions from queues.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "ui/Dialogs.h"

// Replaces the dialog interface in tests. Message boxes and yes/no questions are appended to
// Messages. AskYesNo answers from the front of Answers, and gives No once Answers is empty. Open
// and save dialogs both take the front of FileNames through Pick.
class TFakeDialogs : public TDialogs {
public:
  struct Message {
    std::string Caption, Text;
    TMsgIcon Icon;
  };
  std::vector<Message> Messages;
  std::deque<TAnswer> Answers;
  std::deque<std::string> FileNames;  // "" in the queue cancels a file dialog

  void MessageBox(const std::string& caption, const std::string& text, TMsgIcon icon) override {
    Messages.push_back({caption, text, icon});
  }
  TAnswer AskYesNo(const std::string& caption, const std::string& text, TMsgIcon icon) override {
    Messages.push_back({caption, text, icon});
    TAnswer a = Answers.empty() ? TAnswer::No : Answers.front();
    if (!Answers.empty()) Answers.pop_front();
    return a;
  }
  // Always reports a cancelled input box and leaves the text as it was.
  bool InputBox(const std::string&, const std::string&, std::string&) override { return false; }
  bool OpenFile(TFileDialogOptions& options) override { return Pick(options); }
  bool SaveFile(TFileDialogOptions& options) override { return Pick(options); }

  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& m : Messages) out.push_back(m.Text);
    return out;
  }

private:
  bool Pick(TFileDialogOptions& options) {
    // An empty entry is consumed as it cancels, so the next dialog takes the following name.
    if (FileNames.empty() || FileNames.front().empty()) {
      if (!FileNames.empty()) FileNames.pop_front();
      return false;
    }
    options.FileName = FileNames.front();
    FileNames.pop_front();
    return true;
  }
};
